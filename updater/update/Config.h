#pragma once
// The update list "config.xml": root Nomira with Version, VersionDate and
// one UpdateList element a file (Name, Version, VersionDate, DownloadPath,
// InstallPath, Action). Typed views over the nodes of a pugixml document.
// A reader of a missing child adds it, empty, so that the next save writes
// it; a child that holds elements instead of text raises EConfigError.
#include "helpers/Exception.h"

#include <pugixml.hpp>

#include <string>

ZVR_DECLARE_EXCEPTION(EConfigError, Exception);

class TXMLUpdateListType {
public:
    explicit TXMLUpdateListType(pugi::xml_node node) : node_(node) {}

    std::string Name() const { return Child("Name"); }
    std::string Version() const { return Child("Version"); }
    std::string VersionDate() const { return Child("VersionDate"); }
    std::string DownloadPath() const { return Child("DownloadPath"); }
    std::string InstallPath() const { return Child("InstallPath"); }
    std::string Action() const { return Child("Action"); }
    void SetDownloadPath(const std::string& value) { SetChild("DownloadPath", value); }
    void SetInstallPath(const std::string& value) { SetChild("InstallPath", value); }
    void SetAction(const std::string& value) { SetChild("Action", value); }

private:
    pugi::xml_node node_;
    std::string Child(const char* name) const;
    void SetChild(const char* name, const std::string& value);
};

class TXMLUpdateListTypeList {
public:
    explicit TXMLUpdateListTypeList(pugi::xml_node root) : root_(root) {}

    int Count() const;
    // Item i in document order; EConfigError outside 0..Count()-1.
    TXMLUpdateListType Item(int index) const;
    TXMLUpdateListType Add();
    TXMLUpdateListType Insert(int index);

private:
    pugi::xml_node root_;
};

class TXMLNomiraType {
public:
    explicit TXMLNomiraType(pugi::xml_node root) : root_(root) {}

    std::string Version() const;
    std::string VersionDate() const;
    TXMLUpdateListTypeList UpdateList() const { return TXMLUpdateListTypeList(root_); }

private:
    pugi::xml_node root_;
};

// The text of a child element, added empty when missing (shared by the views).
std::string ReadChildText(pugi::xml_node parent, const char* name);

// The root Nomira of the document; EConfigError when it has another root.
TXMLNomiraType GetNomira(pugi::xml_document& document);

// The list as a file: loaded whole, saved whole to the file it came from
// (atomically, in the document's own serialisation).
class TUpdateListFile {
public:
    // EConfigError when the file cannot be read or is no XML.
    void Load(const std::string& path);
    // EFCreateError when it cannot be written.
    void Save() const;
    pugi::xml_document& Document() { return document_; }

private:
    pugi::xml_document document_;
    std::string path_;
};
