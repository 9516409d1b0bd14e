#pragma once
// The text of a refused health-card password as the error window shows it:
// the message, the service's link and the bracketed host tag, and whether a
// link may be opened.
#include <string>

struct THealthCardErrorParts {
    std::string message; // before the first "https://" (the whole text without one)
    std::string link;    // from "https://" up to and including the first "x" after it;
                         // without one, up to the next blank or "["
    std::string hostTag; // from the first "[" up to and including the next "]"
};

THealthCardErrorParts SplitHealthCardErrorText(const std::string& text);

// The link is an https address on the host (and port) of the service
// address ("https://host[:port]"); nothing else is opened.
bool IsServiceLink(const std::string& link, const std::string& serviceAddress);
