#pragma once
// The card's file tree (MF, DFs, transparent EFs) and what is currently selected.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/card_image.h"

namespace cardsim {

struct FileNode {
    std::uint16_t fid = 0;
    bool isDf = false;
    Bytes aid;
    Bytes data;  // EF contents; its length is the EF size
    AccessRule read;
    AccessRule update;
    std::optional<std::uint8_t> sfi;
    FileNode* parent = nullptr;
    std::vector<std::unique_ptr<FileNode>> children;

    FileNode* child(std::uint16_t id) const;
    // File control parameters: 62 L, then 80/81 sizes (EF), 82 descriptor, 83 FID, 84 name, 8A state.
    Bytes fcp() const;
};

class FileSystem {
public:
    // Builds the tree; the image must start with the MF. Throws ImageError.
    explicit FileSystem(const std::vector<FileSpec>& files);

    FileNode& mf() { return *mf_; }
    FileNode* currentDf() const { return currentDf_; }
    FileNode* currentEf() const { return currentEf_; }
    // Makes a node current: a DF becomes the current DF, an EF the current EF under its parent.
    void select(FileNode& node);
    void selectMf();

    // Lookups used by SELECT; null when there is no such file.
    FileNode* byFid(std::uint16_t fid) const;  // current DF, its children, its parent, siblings
    FileNode* byPath(const std::vector<std::uint16_t>& path, FileNode& from) const;
    FileNode* byAid(const Bytes& aidOrPrefix) const;
    FileNode* childEfBySfi(std::uint8_t sfi) const;                      // under the current DF
    FileNode* find(const std::vector<std::uint16_t>& pathFromMf) const;  // 3F00 first

private:
    std::unique_ptr<FileNode> mf_;
    FileNode* currentDf_ = nullptr;
    FileNode* currentEf_ = nullptr;
};

}  // namespace cardsim
