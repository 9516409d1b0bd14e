// A module without registration exports.
extern "C" __attribute__((visibility("default"))) int PlainModuleAnswer() { return 42; }
