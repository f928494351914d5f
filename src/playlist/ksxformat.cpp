/*
 * Lays out the list file: a header of magic, version, record count and a reserved word, then
 * fixed-size records of a name field, the length, the kind and eight movie words, each word 32-bit
 * little-endian. DecodePlaylist pulls bytes from any source, hands each whole record to the sink
 * as it comes, and once the header is accepted reports shortfalls as damage rather than as an
 * error.
 */
#include "playlist/ksxformat.h"

#include <algorithm>

namespace {

constexpr std::size_t NameOffset = 0;
constexpr std::size_t LengthOffset = 256;
constexpr std::size_t KindOffset = 260;
constexpr std::size_t ValuesOffset = 264; // the ten words a blank leaves 0

// The words of a record after the kind, in file order.
constexpr std::array<int32_t KsxRecord::*, 8> MovieWords{
    &KsxRecord::MovSizeX, &KsxRecord::MovSizeY, &KsxRecord::ShowSizeX, &KsxRecord::ShowSizeY,
    &KsxRecord::ShowPosX, &KsxRecord::ShowPosY, &KsxRecord::MasterVol, &KsxRecord::WaveVol,
};

template <class Byte, std::size_t Extent>
std::span<Byte, 4> WordAt(std::span<Byte, Extent> bytes, std::size_t offset) {
    return std::span<Byte>(bytes).subspan(offset).template first<4>();
}

// getw: a word the file does not hold in full reads as -1, and the file is then cut short.
int32_t ReadWord(const KsxSource& source, bool& cut) {
    std::array<unsigned char, 4> word{};
    if (source(word) != word.size()) {
        cut = true;
        return -1;
    }
    return GetWord(word);
}

} // namespace

void PutWord(std::span<unsigned char, 4> out, int32_t value) {
    // Least significant byte first: 0x01020304 is written 04 03 02 01, and a negative value goes
    // through its two's-complement bits.
    const auto bits = static_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

int32_t GetWord(std::span<const unsigned char, 4> in) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    // The bytes are joined unsigned and only then reinterpreted, so FF FF FF FF reads back as -1.
    return static_cast<int32_t>(bits);
}

void EncodeRecord(const KsxRecord& record, std::span<unsigned char, KsxRecordSize> out) {
    std::ranges::fill(out, 0);
    std::ranges::copy(record.Name, out.begin() + NameOffset);
    PutWord(WordAt(out, LengthOffset), record.LengthMs);
    PutWord(WordAt(out, KindOffset), record.ItemKind);
    // Only kind 0 carries the movie words; any other kind keeps them 0 from the fill above.
    if (record.ItemKind != 0) {
        return;
    }
    for (std::size_t i = 0; i < MovieWords.size(); ++i) {
        PutWord(WordAt(out, ValuesOffset + 4 * i), record.*MovieWords[i]);
    }
}

KsxRecord DecodeRecord(std::span<const unsigned char, KsxRecordSize> in) {
    KsxRecord record;
    std::copy_n(in.begin() + NameOffset, KsxNameSize, record.Name.begin());
    record.LengthMs = GetWord(WordAt(in, LengthOffset));
    record.ItemKind = GetWord(WordAt(in, KindOffset));
    for (std::size_t i = 0; i < MovieWords.size(); ++i) {
        record.*MovieWords[i] = GetWord(WordAt(in, ValuesOffset + 4 * i));
    }
    return record;
}

std::vector<unsigned char> EncodePlaylist(const std::vector<KsxRecord>& records) {
    // Value-initialised, so the reserved header word, which is never written, is 0.
    std::vector<unsigned char> bytes(KsxHeaderSize + KsxRecordSize * records.size());
    const std::span<unsigned char> all(bytes);
    std::ranges::copy(KsxMagic, bytes.begin());
    PutWord(WordAt(all, 4), KsxVersion);
    PutWord(WordAt(all, 8), static_cast<int32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EncodeRecord(records[i],
                     all.subspan(KsxHeaderSize + KsxRecordSize * i).first<KsxRecordSize>());
    }
    return bytes;
}

std::optional<ListError> DecodePlaylist(const KsxSource& source, const KsxSink& sink,
                                        bool* damaged) {
    std::array<unsigned char, 4> magic{};
    if (source(magic) != magic.size() || magic != KsxMagic) {
        return ListNotAList;
    }
    bool cut = false;
    // Only a newer version is refused; an older one, or a word cut short and read as -1, goes on.
    if (ReadWord(source, cut) > KsxVersion) {
        return ListOtherVersion;
    }
    const int32_t count = ReadWord(source, cut);
    ReadWord(source, cut); // reserved
    std::array<unsigned char, KsxRecordSize> record{};
    int32_t read = 0;
    // Stops at the header's count or at the first record not read in full; a negative count reads
    // none.
    for (; read < count && source(record) == record.size(); ++read) {
        sink(DecodeRecord(record));
    }
    if (damaged) {
        std::array<unsigned char, 1> more{};
        *damaged = cut || count < 0 || read < count || source(more) != 0;
    }
    return std::nullopt;
}

std::optional<ListError> DecodePlaylist(std::span<const unsigned char> bytes, const KsxSink& sink,
                                        bool* damaged) {
    return DecodePlaylist(
        [&bytes](std::span<unsigned char> out) {
            // The span source hands out what remains, up to the request, and moves its view on, so
            // a short final read marks the end as fread's would.
            const std::size_t n = std::min(out.size(), bytes.size());
            std::copy_n(bytes.begin(), n, out.begin());
            bytes = bytes.subspan(n);
            return n;
        },
        sink, damaged);
}
