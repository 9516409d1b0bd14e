// The export bundle: any bytes unpack or raise EZipFunctionError, and
// nothing is ever written but plain files directly in the target folder.
#include "fuzz/FuzzSupport.h"
#include "helpers/ZLibTool.h"

#include <filesystem>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path box = fs::path(FuzzFolder().Root()) / "box";
    const fs::path bundle = box / "bundle.prn";
    const fs::path target = box / "target";
    fs::remove_all(box);
    fs::create_directories(target);
    FuzzFolder().Write("box/bundle.prn", std::string(reinterpret_cast<const char*>(data), size));
    try {
        UnpackFiles(bundle.string(), target.string());
    } catch (const EZipFunctionError&) {
    }
    for (const auto& entry : fs::recursive_directory_iterator(box)) {
        const fs::path& path = entry.path();
        bool inTarget = path.parent_path() == target && entry.is_regular_file() && !entry.is_symlink();
        FUZZ_CHECK(path == bundle || path == target || inTarget);
    }
    return 0;
}
