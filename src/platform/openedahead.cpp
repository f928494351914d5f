/*
 * Holds at most one pipeline opened ahead, with the file it was opened for. prepare builds it and
 * starts its background open; take hands it over only while it still fits, and every other path
 * lets it go and clears the file.
 */
#include "platform/openedahead.h"

#include "platform/filekind.h"
#include "platform/localonly.h"
#include "platform/openjob.h"
#include "platform/outputstage.h"

#include <utility>

OpenedAhead::~OpenedAhead() {
    letGo();
}

void OpenedAhead::prepare(const QString& file) {
    // The same file again keeps the one already opening.
    if (!file.isEmpty() && file == file_)
        return;
    letGo();
    if (file.isEmpty() || IsSpecialFile(file))
        return;
    KeepMoviesLocal();
    MediaFailure cause;
    std::optional<MoviePipeline> made = BuildPipeline(file, true, &cause);
    // A failed build leaves nothing held, since letGo has already cleared the file.
    if (!made)
        return;
    movie_ = std::move(*made);
    file_ = file;
    StartOpenJob(movie_, file);
}

std::optional<MoviePipeline> OpenedAhead::take(const QString& file, bool drawsThroughX) {
    const bool usable = movie_.pipeline && file_ == file && movie_.drawsThroughX == drawsThroughX &&
                        !*movie_.soundFailed &&
                        !OutputStage::instance().deviceOutdated(movie_.audioSink.get());
    if (!usable) {
        letGo();
        return std::nullopt;
    }
    file_.clear();
    return std::exchange(movie_, MoviePipeline());
}

void OpenedAhead::letGo() {
    LetGo(movie_);
    file_.clear();
}
