#pragma once
// The issuers of financial certificates: which item of the three issuer
// boxes is which issuer index, and the code of each index. The index range
// chooses the module: 1 to 50 the certificate authority's tax module, 51 to
// 100 the P7 client, above 100 the e-tax module.
#include <span>
#include <string>

struct TCertIssuer {
    int combo;        // 1 cbCA1, 2 cbCA2, 3 cbCA3; 0 reached only through fall-backs
    int item;         // the item of the box (1 the first issuer)
    const char* text; // the item's text
    int index;
    const char* code;
};

std::span<const TCertIssuer> CertIssuers();
// The index of an item of a box; 0 for none.
int CertIssuerIndexOf(int combo, int item);
// The code of an index; empty for 0 and any index the table lacks.
std::string CertIssuerCodeOf(int index);

enum class TCertModule { None, CertAuthority, P7Client, ETax };
TCertModule CertModuleOf(int index);
