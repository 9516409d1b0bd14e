/*
 * Helpers for reading and writing settings, showing a text box, registering a shared library,
 * turning folder names into paths, and packing or unpacking zlib files. A folder name starting
 * with "CSIDL_" is looked up by text in a table, and its number then picks a directory built from
 * the program folder, the home folder or the XDG variables. Failures come back as an empty string,
 * false or a result with text, so callers have to check what they get. Files are unpacked under a
 * temporary name and renamed once complete.
 */
#include "updater/update/UpdateSupport.h"

#include "helpers/FileIO.h"
#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "returndata/RegistrySettings.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace UpdateSupport {

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string Home() { return Env("HOME", "/"); }

// Strips every trailing slash but never the last remaining character, so "/a//" gives "/a" while
// "/" stays "/".
std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ProgramFolder() { return WithoutSlash(ProgramDir()); }
std::string DataHome() { return Env("XDG_DATA_HOME", Home() + "/.local/share"); }
std::string ConfigHome() { return Env("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string CacheHome() { return Env("XDG_CACHE_HOME", Home() + "/.cache"); }

} // namespace

std::string RegistryKeyPath() { return "\\" + SettingsKeyPath(); }

// A key that can't be opened and an exception both give an empty string, so the caller can't tell
// a failure from an empty setting.
std::string ReadRegString(const std::string& keyPath, const std::string& name) {
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (!registry.OpenKey(keyPath, true))
            return {};
        return registry.ReadString(name);
    } catch (const std::exception&) {
        return {};
    }
}

void ShowTextBox(const std::string& text, bool error) {
    MessageRequest box;
    box.style = MessageStyle::SystemBox;
    box.kind = error ? MessageKindError : MessageKindInformation;
    box.text = text;
    UI().ShowMessage(box);
}

bool WriteRegString(const std::string& keyPath, const std::string& name, const std::string& text) {
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        // The throw sends a failed open down the same path as a failed write: the text is shown
        // here and the caller only gets false.
        if (!registry.OpenKey(keyPath, true))
            throw Exception(registry.LastErrorText());
        registry.WriteString(name, text);
        return true;
    } catch (const std::exception& e) {
        ShowTextBox(e.what());
        return false;
    }
}

// 0 in `which` unregisters and any other number registers. The module is a local, so it outlives
// the call into it, and its error text is copied into the result before it goes.
TRegistrationResult CallDllRegistration(const std::string& filePath, int which) {
    TSharedModule module;
    if (!module.Load(filePath))
        return {false, module.LastError()};
    DllRegisterServerProc call = nullptr;
    if (!module.Bind(which == 0 ? "DllUnregisterServer" : "DllRegisterServer", call))
        return {false, module.LastError()};
    const HRESULT hr = call();
    // Only S_OK counts as success; another non-negative code such as S_FALSE is reported as a
    // failure too.
    if (hr != S_OK)
        return {false, OleErrorText(hr)};
    return {true, "作業順利完成。"};
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// numbers must agree with the cases in GetSpecialFolder; a name whose number has no case there
// resolves to an empty path.
const std::vector<TShellFolderName>& ShellFolderTable() {
    static const std::vector<TShellFolderName> table = {
        {"CSIDL_DESKTOP", 0x00}, {"CSIDL_INTERNET", 0x01}, {"CSIDL_PROGRAMS", 0x02},
        {"CSIDL_CONTROLS", 0x03}, {"CSIDL_PRINTERS", 0x04}, {"CSIDL_PERSONAL", 0x05},
        {"CSIDL_FAVORITES", 0x06}, {"CSIDL_STARTUP", 0x07}, {"CSIDL_RECENT", 0x08},
        {"CSIDL_SENDTO", 0x09}, {"CSIDL_BITBUCKET", 0x0A}, {"CSIDL_STARTMENU", 0x0B},
        {"CSIDL_MYDOCUMENTS", 0x0C}, {"CSIDL_MYMUSIC", 0x0D}, {"CSIDL_MYVIDEO", 0x0E},
        {"CSIDL_DESKTOPDIRECTORY", 0x10}, {"CSIDL_DRIVES", 0x11}, {"CSIDL_NETWORK", 0x12},
        {"CSIDL_NETHOOD", 0x13}, {"CSIDL_FONTS", 0x14}, {"CSIDL_TEMPLATES", 0x15},
        {"CSIDL_COMMON_STARTMENU", 0x16}, {"CSIDL_COMMON_PROGRAMS", 0x17}, {"CSIDL_COMMON_STARTUP", 0x18},
        {"CSIDL_COMMON_DESKTOPDIRECTORY", 0x19}, {"CSIDL_APPDATA", 0x1A}, {"CSIDL_PRINTHOOD", 0x1B},
        {"CSIDL_LOCAL_APPDATA", 0x1C}, {"CSIDL_ALTSTARTUP", 0x1D}, {"CSIDL_COMMON_ALTSTARTUP", 0x1E},
        {"CSIDL_COMMON_FAVORITES", 0x1F}, {"CSIDL_INTERNET_CACHE", 0x20}, {"CSIDL_COOKIES", 0x21},
        {"CSIDL_HISTORY", 0x22}, {"CSIDL_COMMON_APPDATA", 0x23}, {"CSIDL_WINDOWS", 0x24},
        {"CSIDL_SYSTEM", 0x25}, {"CSIDL_PROGRAM_FILES", 0x26}, {"CSIDL_MYPICTURES", 0x27},
        {"CSIDL_PROFILE", 0x28}, {"CSIDL_SYSTEMX86", 0x29}, {"CSIDL_PROGRAM_FILESX86", 0x2A},
        {"CSIDL_PROGRAM_FILES_COMMON", 0x2B}, {"CSIDL_PROGRAM_FILES_COMMONX86", 0x2C},
        {"CSIDL_COMMON_TEMPLATES", 0x2D}, {"CSIDL_COMMON_DOCUMENTS", 0x2E}, {"CSIDL_COMMON_ADMINTOOLS", 0x2F},
        {"CSIDL_ADMINTOOLS", 0x30}, {"CSIDL_CONNECTIONS", 0x31}, {"CSIDL_COMMON_MUSIC", 0x35},
        {"CSIDL_COMMON_PICTURES", 0x36}, {"CSIDL_COMMON_VIDEO", 0x37}, {"CSIDL_RESOURCES", 0x38},
        {"CSIDL_RESOURCES_LOCALIZED", 0x39}, {"CSIDL_COMMON_OEM_LINKS", 0x3A}, {"CSIDL_CDBURN_AREA", 0x3B},
        {"CSIDL_COMPUTERSNEARME", 0x3D}, {"CSIDL_PROFILES", 0x3E},
    };
    return table;
}

std::string GetSpecialFolder(int csidl) {
    const std::string home = WithoutSlash(Home());
    const std::string menu = DataHome() + "/applications";
    switch (csidl) {
    // The Windows, system and program file folders all become the program folder, so an item
    // addressed to any of them stays inside it.
    case 0x24: case 0x25: case 0x26: case 0x29: case 0x2A: case 0x2B: case 0x2C:
        return ProgramFolder();
    case 0x00: case 0x10: case 0x19:
        return home + "/Desktop";
    case 0x05: case 0x0C:
        // The leading :: is needed: without it the name would find this function, which hides the
        // global one.
        return ::GetSpecialFolder(SpecialFolderDocuments);
    case 0x2E:
        return ::GetSpecialFolder(SpecialFolderCommonDocuments);
    case 0x0D: case 0x35:
        return home + "/Music";
    case 0x0E: case 0x37:
        return home + "/Videos";
    case 0x27: case 0x36:
        return home + "/Pictures";
    case 0x15: case 0x2D:
        return home + "/Templates";
    case 0x02: case 0x0B: case 0x16: case 0x17:
        return menu;
    case 0x07: case 0x18: case 0x1D: case 0x1E:
        return ConfigHome() + "/autostart";
    case 0x14:
        return DataHome() + "/fonts";
    case 0x1A:
        return ConfigHome();
    case 0x1C: case 0x23:
        return DataHome();
    case 0x20: case 0x21: case 0x22:
        return CacheHome();
    case 0x08:
        return DataHome() + "/recent";
    case 0x28:
        return home;
    case 0x3E:
        // Relies on the slash having been stripped from home: "/home/u" gives "/home", whereas the
        // parent of "/home/u/" would be "/home/u".
        return std::filesystem::path(home).parent_path().string();
    default:
        return {}; // virtual folders and those this system lacks
    }
}

std::string GetCommonDocumentsFolder() { return GetSpecialFolder(0x2E); }

// A path without the prefix, or with a name not in the table, comes back unchanged; a known name
// without a folder here gives an empty string. With the program folder "/opt/app",
// "CSIDL_SYSTEM\sub" gives "/opt/app\sub": the rest keeps its backslashes.
std::string ExpandCsidlPath(const std::string& path) {
    if (path.rfind("CSIDL_", 0) != 0)
        return path;
    // Only a backslash ends the name, so a path written with "/" has to go through
    // NormaliseInstallPath first, or the lookup fails.
    const size_t backslash = path.find('\\');
    const std::string name = path.substr(0, backslash);
    const std::string rest = backslash == std::string::npos ? std::string() : path.substr(backslash);
    for (const TShellFolderName& entry : ShellFolderTable())
        if (name == entry.name) {
            const std::string folder = GetSpecialFolder(entry.csidl);
            return folder.empty() ? std::string() : folder + rest;
        }
    return path;
}

std::string NormaliseInstallPath(std::string_view installPath) {
    std::string path(installPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // Added even when the path already ends in one; the loop below drops the double. "a/b" and
    // "a/b/" both give "a\b\", and an empty path gives "\".
    path += '\\';
    std::string single;
    for (size_t i = 0; i < path.size(); ++i) {
        single += path[i];
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\')
            ++i;
    }
    return single;
}

bool CompressFileToFile(const std::string& source, const std::string& target) {
    try {
        // Reading, compressing and writing all report failure by exception, which becomes false
        // here. Mode 0600 limits the file to its owner.
        WriteFileAtomically(target, ZLibCompress(ReadFileBytes(source), 9), 0600);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

using InflateStream = std::unique_ptr<z_stream, void (*)(z_stream*)>;

// Inflates `in` into `out`; false for no whole zlib stream, bytes after it,
// or more than `limit` bytes.
bool InflateFile(std::ifstream& in, std::ofstream& out, size_t limit) {
    // Kept on the heap at a fixed address, because zlib's internal state points back to its
    // z_stream. The deleter is also fine after a failed inflateInit, as inflateEnd merely returns
    // an error for a zeroed stream.
    auto* z = new z_stream{};
    InflateStream stream(z, [](z_stream* s) {
        inflateEnd(s);
        delete s;
    });
    if (inflateInit(z) != Z_OK)
        return false;
    std::vector<unsigned char> input(64 * 1024), output(64 * 1024);
    size_t written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
        z->next_in = input.data();
        // The last read is usually short and sets the stream's fail bit, so the byte count
        // decides, not the stream state.
        z->avail_in = static_cast<uInt>(in.gcount());
        if (z->avail_in == 0)
            return false; // the stream ends early
        // Repeats while the output buffer comes back full, since zlib may hold more output for the
        // same input.
        do {
            z->next_out = output.data();
            z->avail_out = static_cast<uInt>(output.size());
            status = inflate(z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible, as when the previous pass filled
            // the buffer exactly and used up the input. The outer loop then reads more.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            const size_t produced = output.size() - z->avail_out;
            written += produced;
            // Checked before writing, so the file never exceeds the limit. With a limit of 100000,
            // the first 65536 bytes are written, and a second full buffer makes 131072 and stops.
            if (written > limit)
                return false;
            out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(produced));
        } while (z->avail_out == 0 && status != Z_STREAM_END);
    }
    // Nothing may follow the stream.
    if (z->avail_in != 0 || in.peek() != std::char_traits<char>::eof())
        return false;
    return static_cast<bool>(out);
}

} // namespace

bool DecompressFileToFile(const std::string& source, const std::string& target, size_t limit) {
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    // Lies beside the target, so the rename stays within one folder and an existing target is
    // untouched until the new content is complete.
    const std::string partial = target + ".part";
    bool ok = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        ok = out && InflateFile(in, out, limit);
        // Closed explicitly because the last buffered bytes are written here, and the destructor
        // would hide a failure such as a full disk.
        out.close();
        ok = ok && !out.fail();
    }
    std::error_code ec;
    if (ok)
        std::filesystem::rename(partial, target, ec);
    if (!ok || ec) {
        // Reusing `ec` keeps a failed removal from throwing; the result is false either way.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

} // namespace UpdateSupport
