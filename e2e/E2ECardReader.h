#pragma once
// The card reader of the flows that log in by citizen card. There is no
// reader daemon on the test machine: the security-client module lists this
// one reader in its place, named after the SoftHSM2 slot that plays the
// card (ZVR_E2E_CARD_SLOT), in the module the program loads
// (ZVR_E2E_CARD_MODULE). The flows take the card out and put it back, as a
// user pulls it from the reader.
#include <string>

// Hands the reader to the module when the flow names a card; false, with
// why, when the module cannot be loaded or has no seam for it.
bool ConnectFlowCardReader(std::string& why);
// Whether the reader holds the card from now on.
void SetCardInReader(bool inReader);
