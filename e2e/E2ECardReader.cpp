#include "e2e/E2ECardReader.h"

#include "modules/securityclient/CardReaderService.h"
#include "modules/securityclient/SecurityClientPrompts.h"
#include "platform/SharedModule.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

class TFlowCardReader : public ICardReaderService {
public:
    explicit TFlowCardReader(std::string slot) : slot_(std::move(slot)) {}
    uint32_t EstablishContext() override { return 0; }
    void ReleaseContext() override {}
    uint32_t ListReaders(std::vector<TCardReader>& readers) override {
        readers = {{slot_, inReader.load()}};
        return 0;
    }
    // Atomic, so the module may list readers from another thread while a flow changes it. It
    // starts true: the card is in.
    std::atomic<bool> inReader{true};

private:
    std::string slot_;
};

std::shared_ptr<TFlowCardReader>& Reader() {
    static std::shared_ptr<TFlowCardReader> reader;
    return reader;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool ConnectFlowCardReader(std::string& why) {
    const std::string slot = Variable("ZVR_E2E_CARD_SLOT");
    if (slot.empty())
        return true;
    // Kept loaded for the process, as the component layer keeps it; a
    // program folder of its own for each flow of a test program.
    static std::map<std::string, TSharedModule> modules;
    const std::string path = Variable("ZVR_E2E_CARD_MODULE");
    // A path seen for the first time gets an empty entry; a later connect finds it loaded and
    // skips Load.
    TSharedModule& module = modules[path];
    if (!module.Loaded() && !module.Load(path)) {
        why = "the security-client module: " + module.LastError();
        return false;
    }
    using Seams = void (*)(std::shared_ptr<ICardReaderService>, std::unique_ptr<ISecurityClientPrompts>);
    Seams seams = nullptr;
    if (!module.Bind("SecurityClientUseTestSeams", seams)) {
        why = "the security-client module has no reader seam";
        return false;
    }
    Reader() = std::make_shared<TFlowCardReader>(slot);
    seams(Reader(), nullptr); // the module's own dialogs stay
    return true;
}

void SetCardInReader(bool inReader) {
    if (Reader())
        Reader()->inReader = inReader;
}
