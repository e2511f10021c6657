/*
 * Builds a card's file tree from the flat list in the image, keeps the current selection and
 * answers lookups by identifier, path, name or short identifier. Each parent owns its children
 * through unique_ptr, and nothing here removes a node, so the raw pointers handed out stay good
 * while the tree exists. Lookups leave the selection alone; it changes only through select, which
 * selectMf also uses.
 */
#include "engine/file_system.h"

#include <algorithm>

namespace cardsim {

namespace {

constexpr std::uint16_t kMf = 0x3F00;

// The length goes out as one byte, so the value must stay below 128 bytes to be a valid short-form
// BER length.
void appendTlv(Bytes& out, std::uint8_t tag, const Bytes& value) {
    out.push_back(tag);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// High byte first: 300 becomes 01 2C. File sizes fit because parseFile limits them to 0x7FFF.
Bytes be16(std::size_t v) { return Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)}; }

// Searches depth first, a node before its children, so the first match in image order wins. The
// given bytes may be just the beginning of a DF's name.
FileNode* findAid(FileNode& node, const Bytes& aid) {
    if (node.isDf && !node.aid.empty() && aid.size() <= node.aid.size() &&
        std::equal(aid.begin(), aid.end(), node.aid.begin()))
        return &node;
    for (auto& c : node.children)
        if (FileNode* hit = findAid(*c, aid))
            return hit;
    return nullptr;
}

}  // namespace

FileNode* FileNode::child(std::uint16_t id) const {
    for (const auto& c : children)
        if (c->fid == id)
            return c.get();
    return nullptr;
}

Bytes FileNode::fcp() const {
    Bytes body;
    if (!isDf) {
        appendTlv(body, 0x80, be16(data.size()));
        appendTlv(body, 0x81, be16(data.size()));
        appendTlv(body, 0x82, Bytes{0x01});  // transparent working EF
    } else {
        appendTlv(body, 0x82, Bytes{0x38});  // DF
    }
    appendTlv(body, 0x83, be16(fid));
    if (isDf && !aid.empty())
        appendTlv(body, 0x84, aid);
    appendTlv(body, 0x8A, Bytes{0x05});  // operational, activated
    Bytes out;
    // For an EF the body is 4 + 4 + 3 + 4 + 3 = 18 bytes, so the answer starts with 62 12.
    appendTlv(out, 0x62, body);
    return out;
}

FileSystem::FileSystem(const std::vector<FileSpec>& files) {
    // The emptiness test must come first, because front on an empty vector is undefined.
    if (files.empty() || files.front().path != std::vector<std::uint16_t>{kMf} || !files.front().isDf)
        throw ImageError("files: the first file is the MF, path 3F00, type df");
    mf_ = std::make_unique<FileNode>();
    mf_->fid = kMf;
    mf_->isDf = true;
    mf_->aid = files.front().aid;
    for (std::size_t i = 1; i < files.size(); ++i) {
        const FileSpec& spec = files[i];
        const std::string where = "files[" + std::to_string(i) + "]";
        if (spec.path.size() < 2 || spec.path.front() != kMf)
            throw ImageError(where + ": the path starts at 3F00");
        // Looks up the path without its last identifier in the tree built so far, which is why
        // parents must come first in the list.
        FileNode* parent = find(std::vector<std::uint16_t>(spec.path.begin(), spec.path.end() - 1));
        if (!parent || !parent->isDf)
            throw ImageError(where + ": the parent DF comes first");
        // Identifiers need to be unique only within one DF. 3F00 is refused everywhere because
        // byFid resolves it to the MF.
        if (parent->child(spec.path.back()) || spec.path.back() == kMf)
            throw ImageError(where + ": the file exists");
        auto node = std::make_unique<FileNode>();
        node->fid = spec.path.back();
        node->isDf = spec.isDf;
        node->aid = spec.aid;
        node->data = spec.data;
        node->read = spec.read;
        node->update = spec.update;
        node->sfi = spec.sfi;
        node->parent = parent;
        parent->children.push_back(std::move(node));
    }
    // Lookups dereference currentDf_ without a test, so a selection must exist before the
    // constructor ends.
    selectMf();
}

void FileSystem::select(FileNode& node) {
    if (node.isDf) {
        currentDf_ = &node;
        currentEf_ = nullptr;
    } else {
        // Selecting an EF also moves the current DF, so a current EF is a child of the current DF.
        currentDf_ = node.parent;
        currentEf_ = &node;
    }
}

void FileSystem::selectMf() { select(*mf_); }

FileNode* FileSystem::byFid(std::uint16_t fid) const {
    if (fid == kMf)
        return mf_.get();
    if (currentDf_->fid == fid)
        return currentDf_;
    // Children are tried before the parent and siblings, so a child hides a sibling with the same
    // identifier.
    if (FileNode* c = currentDf_->child(fid))
        return c;
    if (FileNode* parent = currentDf_->parent) {
        if (parent->fid == fid)
            return parent;
        if (FileNode* sibling = parent->child(fid))
            return sibling;
    }
    return nullptr;
}

// An empty path gives the starting node itself, and a path that continues beyond an EF gives null.
FileNode* FileSystem::byPath(const std::vector<std::uint16_t>& path, FileNode& from) const {
    FileNode* node = &from;
    for (std::uint16_t fid : path) {
        if (!node->isDf)
            return nullptr;
        node = node->child(fid);
        if (!node)
            return nullptr;
    }
    return node;
}

FileNode* FileSystem::byAid(const Bytes& aidOrPrefix) const {
    // An empty prefix would match the first DF that has a name.
    if (aidOrPrefix.empty())
        return nullptr;
    return findAid(*mf_, aidOrPrefix);
}

FileNode* FileSystem::childEfBySfi(std::uint8_t sfi) const {
    for (const auto& c : currentDf_->children)
        if (!c->isDf && c->sfi == sfi)
            return c.get();
    return nullptr;
}

FileNode* FileSystem::find(const std::vector<std::uint16_t>& pathFromMf) const {
    if (pathFromMf.empty() || pathFromMf.front() != kMf)
        return nullptr;
    // The leading 3F00 is removed because the MF is the starting point and not its own child.
    return byPath(std::vector<std::uint16_t>(pathFromMf.begin() + 1, pathFromMf.end()), *mf_);
}

}  // namespace cardsim
