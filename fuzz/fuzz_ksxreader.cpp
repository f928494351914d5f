// libFuzzer target for the playlist reader and writer: any bytes go through what loading does
// (the header and record decoding, the name field's text, the row texts); the rows found are saved
// and read back as a save and a load would, row by row and as a whole list.

#include "fuzzcheck.h"
#include "playlist/ksxformat.h"
#include "playlist/playlistitem.h"
#include "savedrow.h"

namespace {

std::vector<PlaylistItem> ReadRows(std::span<const unsigned char> bytes) {
    std::vector<PlaylistItem> rows;
    const std::optional<ListError> error = DecodePlaylist(
        bytes, [&rows](const KsxRecord& record) { rows.push_back(ItemFromRecord(record)); });
    Require(!error);
    return rows;
}

// The list as saving writes these rows; nothing when a caption does not fit its field.
std::optional<std::vector<unsigned char>> WriteRows(const std::vector<PlaylistItem>& rows) {
    std::vector<KsxRecord> records;
    for (const PlaylistItem& row : rows) {
        const std::optional<KsxRecord> record = RecordFromItem(row);
        if (!record) {
            return std::nullopt;
        }
        records.push_back(*record);
    }
    return EncodePlaylist(records);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<PlaylistItem> rows;
    const std::optional<ListError> error =
        DecodePlaylist(std::span(data, size), [&rows](const KsxRecord& record) {
            rows.push_back(ItemFromRecord(record));
            Require(rows.back().subItems.size() == 14);
        });
    // A refused file gives no records, and a list only whole records that are there.
    Require(!error || rows.empty());
    Require(rows.size() <= size / KsxRecordSize);

    // Read, write, read: the same rows, and the same file when written again.
    const std::optional<std::vector<unsigned char>> saved = WriteRows(rows);
    if (!saved) {
        return 0;
    }
    Require(saved->size() == KsxHeaderSize + KsxRecordSize * rows.size());
    const std::vector<PlaylistItem> reloaded = ReadRows(*saved);
    Require(reloaded.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Require(SameRow(rows[i], reloaded[i]));
    }
    Require(WriteRows(reloaded) == saved);
    return 0;
}
