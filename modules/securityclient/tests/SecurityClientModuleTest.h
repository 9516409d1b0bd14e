#pragma once
// Tests of the built module "WLKSecurityClient": a registry and a user data
// folder of their own, the module registered there through its export and
// driven through the component layer, with a scripted reader list and
// scripted prompts handed to the module.
#include "modules/securityclient/CardReaderService.h"
#include "modules/securityclient/SecurityClientPrompts.h"

#include "identity/WLKSECURITYCLIENTLib_TLB.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TScriptedReaders : public ICardReaderService {
public:
    std::vector<TCardReader> readers;
    uint32_t listCode = 0;

    uint32_t EstablishContext() override { return 0; }
    void ReleaseContext() override {}
    uint32_t ListReaders(std::vector<TCardReader>& listed) override {
        listed = listCode == 0 ? readers : std::vector<TCardReader>{};
        return listCode;
    }
};

// What the scripted prompts answer and what they were asked.
struct TPromptScript {
    std::optional<std::string> reader;
    std::vector<std::vector<std::string>> offered;
    std::vector<std::string> messages; // "title: text"
};

class TScriptedPrompts : public ISecurityClientPrompts {
public:
    explicit TScriptedPrompts(std::shared_ptr<TPromptScript> script) : script_(std::move(script)) {}
    std::optional<std::string> ChooseCardReader(const std::vector<std::string>& readers) override {
        script_->offered.push_back(readers);
        return script_->reader;
    }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return std::nullopt; }
    void ShowMessage(const std::string& text, const std::string& title) override {
        script_->messages.push_back(title + ": " + text);
    }

private:
    std::shared_ptr<TPromptScript> script_;
};

class SecurityClientModuleTest : public ::testing::Test {
protected:
    TemporaryFolder root;
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (root / "machine").string()};
    ScopedEnvironment user{"XDG_CONFIG_HOME", (root / "user").string()};
    ScopedEnvironment data{"XDG_DATA_HOME", (root / "data").string()};
    const std::string modulePath = ZVR_SECURITYCLIENT_MODULE;
    std::shared_ptr<TScriptedReaders> readers = std::make_shared<TScriptedReaders>();
    std::shared_ptr<TPromptScript> prompts = std::make_shared<TPromptScript>();

    void SetUp() override {
        std::filesystem::create_directories(root / "machine");
        ASSERT_EQ(RegisterComModule(modulePath), S_OK);
        using Seams = void (*)(std::shared_ptr<ICardReaderService>, std::unique_ptr<ISecurityClientPrompts>);
        Seams seams = nullptr;
        ASSERT_TRUE(Module().Bind("SecurityClientUseTestSeams", seams));
        seams(readers, std::make_unique<TScriptedPrompts>(prompts));
    }

    // The module, loaded for the whole run as the component layer keeps it.
    TSharedModule& Module() {
        static TSharedModule module;
        if (!module.Loaded()) {
            EXPECT_TRUE(module.Load(modulePath)) << module.LastError();
        }
        return module;
    }

    static void SetCardLibrary(const std::filesystem::path& library) {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\Ovex\\WLKSecurityClient", true));
        registry.WriteString("CardLibrary", library.string());
    }

    template <class I> static ComPtr<I> Create(const char* progID) {
        CLSID clsid;
        EXPECT_TRUE(CLSIDFromProgID(progID, clsid)) << progID;
        return CreateComObject<I>(clsid);
    }
};
