// Writer of FoxPro compound index bags (.cdx): 512-byte pages, a tag directory that is
// itself a compact index over the tag names, and per tag a 1024-byte header, compact leaf
// nodes (bit-packed record number, duplicate and trailing counts, keys from the node's end)
// and interior nodes (full key, record number and child page, both big-endian).
// The bag is written whole from the engine's sorted orders; nothing reads it back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kel::dbf::cdx {

struct TagBag {
    std::string nome;       // stored in upper case, at most 10 characters
    std::string expressao;  // key expression as given
    bool data = false;      // date key: "YYYYMMDD" (or blanks) in memory, a sortable double in the file
    int largura = 0;        // bytes of one key in memory
    const char* chaves = nullptr;         // key of record r at chaves + r * largura
    std::vector<std::uint32_t> ordem;     // record numbers in key order
};

// The whole file; deterministic for the same input.
std::string monta(const std::vector<TagBag>& tags);
// Writes the bag through a temporary file in the same folder renamed over the target.
bool grava(const std::string& arquivo, const std::vector<TagBag>& tags, std::string* erro = nullptr);

// The 8 bytes of a date key: the Julian day number as a big-endian double whose sign bit
// is flipped so that byte order is numeric order (blank date: day 0).
std::string chaveData(const std::string& aaaammdd);

}  // namespace kel::dbf::cdx
