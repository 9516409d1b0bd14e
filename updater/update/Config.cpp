/*
 * Reads and edits the update list as a pugixml document. TUpdateListFile loads the file and owns
 * the document, GetNomira checks its root, and the other types are light views that hold a node
 * and no data. A change through a view is a change to the document, which reaches the disk at the
 * next Save. The views must not outlive the document.
 */
#include "updater/update/Config.h"

#include "helpers/FileIO.h"

#include <sstream>

// Can change the document although the callers are const: a missing child is appended. An element
// without text gives an empty string.
std::string ReadChildText(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    if (!child)
        child = parent.append_child(name);
    for (pugi::xml_node node : child.children())
        if (node.type() == pugi::node_element)
            throw EConfigError(std::string("Element \"") + name + "\" holds elements, not text");
    return child.text().get();
}

std::string TXMLUpdateListType::Child(const char* name) const { return ReadChildText(node_, name); }

void TXMLUpdateListType::SetChild(const char* name, const std::string& value) {
    pugi::xml_node child = node_.child(name);
    if (!child)
        child = node_.append_child(name);
    child.text().set(value.c_str());
}

// Counts by element name, so Version and VersionDate under the same root are skipped.
int TXMLUpdateListTypeList::Count() const {
    int count = 0;
    for (pugi::xml_node item = root_.child("UpdateList"); item; item = item.next_sibling("UpdateList"))
        ++count;
    return count;
}

// Walks from the first element on each call, so the cost grows with the index. A negative index
// matches nothing and ends in the exception.
TXMLUpdateListType TXMLUpdateListTypeList::Item(int index) const {
    int at = 0;
    for (pugi::xml_node item = root_.child("UpdateList"); item; item = item.next_sibling("UpdateList"), ++at)
        if (at == index)
            return TXMLUpdateListType(item);
    throw EConfigError("List index out of bounds (" + std::to_string(index) + ")");
}

TXMLUpdateListType TXMLUpdateListTypeList::Add() { return TXMLUpdateListType(root_.append_child("UpdateList")); }

// An index at or past the end appends. With three elements, Insert(1) puts the new one between the
// first and the second.
TXMLUpdateListType TXMLUpdateListTypeList::Insert(int index) {
    if (index >= Count())
        return Add();
    pugi::xml_node before = root_.child("UpdateList");
    for (int at = 0; at < index; ++at)
        before = before.next_sibling("UpdateList");
    return TXMLUpdateListType(root_.insert_child_before("UpdateList", before));
}

std::string TXMLNomiraType::Version() const { return ReadChildText(root_, "Version"); }
std::string TXMLNomiraType::VersionDate() const { return ReadChildText(root_, "VersionDate"); }

TXMLNomiraType GetNomira(pugi::xml_document& document) {
    pugi::xml_node root = document.document_element();
    if (!root || std::string(root.name()) != "Nomira")
        throw EConfigError("The document's root is not \"Nomira\"");
    return TXMLNomiraType(root);
}

void TUpdateListFile::Load(const std::string& path) {
    path_ = path;
    std::optional<std::string> bytes = TryReadFileBytes(path);
    if (!bytes)
        throw EConfigError("Cannot open file \"" + path + "\"");
    // load_buffer parses a copy, so `bytes` may go away when this method returns.
    pugi::xml_parse_result result = document_.load_buffer(bytes->data(), bytes->size());
    if (!result)
        throw EConfigError(std::string("XML: ") + result.description());
}

void TUpdateListFile::Save() const {
    // The whole text is built in memory before the file is touched. Mode 0600 limits it to its
    // owner.
    std::ostringstream text;
    document_.save(text);
    WriteFileAtomically(path_, text.str(), 0600);
}
