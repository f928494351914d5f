/*
 * Makes and caches the test movie files. A fixed table holds one recipe per FixtureKind. Fixture
 * looks the kind up, names its cache file from a hash of the recipe, and returns that file at once
 * when it already has bytes. Otherwise it builds the file under a per-process name, either by
 * running gst-launch-1.0 or ffmpeg through runCommand or, for recipes without a program, through
 * writeCut. writeCut writes a fixed text or the leading bytes of another fixture, which it first
 * makes through Fixture itself. The finished file is renamed into place; FixtureInfo only reads
 * the table and never makes a file.
 */
#include "fixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

namespace {

// How one fixture is made: a command line whose "{out}" is the file to write, or a cut of another
// fixture, or a fixed text.
struct Recipe {
    // Together with the extension and the hash tag it forms the cache file name, and it names the
    // fixture in warnings; the two "truncated" entries still get distinct files because their
    // extensions and hashes differ.
    const char* name; // file name in the cache, before the recipe's hash
    const char* extension;
    // Returned unchanged by FixtureInfo and never used to make the file; left empty (all zero) for
    // the cuts and the text.
    FixtureFacts facts;
    // When null, the fixture is a cut or a text and is written by writeCut instead of a process.
    const char* program = nullptr; // "gst-launch-1.0" or "ffmpeg"
    // Split on single spaces with no shell in between, so no one argument may contain a space, and
    // the backslashes before commas reach FFmpeg's filter parser as written; each "{out}" is
    // replaced by the partial file's path.
    const char* arguments = nullptr;
    // Read only when cutFraction or cutBytes is positive, and only then hashed into the cache
    // name.
    FixtureKind cutFrom = FixtureKind::NotAMovie;
    // Ignored by writeCut when cutBytes is positive.
    double cutFraction = 0; // > 0: the first fraction of cutFrom's bytes
    // When set, writeCut writes this and ignores all the cut fields.
    const char* text = nullptr;
    // Takes precedence over cutFraction; a count larger than the source keeps the whole source.
    qsizetype cutBytes = 0; // > 0: the first bytes of cutFrom
};

// Pieces of GStreamer pipelines.
#define BARS(w, h, fps, frames)                                                                    \
    "videotestsrc num-buffers=" #frames " pattern=smpte ! video/x-raw,width=" #w ",height=" #h     \
    ",framerate=" fps " ! videoconvert"
// Each buffer is 441 samples at 44100 Hz, 10 ms, so 200 buffers give 2.0 s and 2000 give 20.0 s,
// matching the picture lengths.
#define TONE_44K(buffers)                                                                          \
    "audiotestsrc num-buffers=" #buffers " samplesperbuffer=441 freq=440 volume=0.5"              \
    " ! audio/x-raw,format=S16LE,rate=44100,channels=2"
// FFmpeg inputs.
#define FF_BARS(size, rate, seconds)                                                               \
    "-f lavfi -i smptebars=size=" size ":rate=" rate ":duration=" seconds
// A single expression, so a mono tone.
#define FF_TONE(rate, seconds)                                                                     \
    "-f lavfi -i aevalsrc=0.5*sin(2*PI*440*t):s=" rate ":d=" seconds
// Two expressions joined by "|" give two channels, so a stereo tone.
#define FF_TONE_STEREO(rate, seconds)                                                              \
    "-f lavfi -i aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=" rate ":d=" seconds

// A grey picture and a 1 kHz tone of that amplitude on both channels, at 48 kHz.
#define FF_GREY_TONE(amplitude, seconds)                                                           \
    "-f lavfi -i color=c=gray:s=160x120:r=25:d=" seconds " -f lavfi -i aevalsrc=" amplitude        \
    "*sin(2*PI*1000*t)|" amplitude "*sin(2*PI*1000*t):s=48000:d=" seconds

// Red, then green from the first step, then blue from the second, for the whole length; the tone's
// pitch follows the colour: 440 Hz while red, 880 Hz while green, 1320 Hz while blue (each step
// starts at a whole cycle of both pitches, so the tone never jumps).
#define FF_COLOUR_STEPS(seconds, first, second)                                                    \
    "-f lavfi -i color=c=red:s=160x120:r=25:d=" seconds " -f lavfi -i "                            \
    "aevalsrc=0.5*sin(2*PI*t*440*(1+gte(t\\," first ")+gte(t\\," second                            \
    ")))|0.5*sin(2*PI*t*440*(1+gte(t\\," first ")+gte(t\\," second ")))"                           \
    ":s=44100:d=" seconds " -vf drawbox=c=lime:t=fill:enable=between(t\\," first "\\," second      \
    "),drawbox=c=blue:t=fill:enable=gte(t\\," second ")"

// The table is indexed by the kind's integer value with no lookup, so each recipe must sit at the
// same position as its enumerator in FixtureKind; a new kind needs its recipe inserted at that
// position.
const Recipe& recipeOf(FixtureKind kind) {
    static const Recipe recipes[] = {
        {"mjpeg",
         "avi",
         {160, 120, 2000, true},
         "gst-launch-1.0",
         BARS(160, 120, "25/1",
              50) " ! jpegenc ! avimux name=m ! filesink location={out} " TONE_44K(200) " ! m."},
        {"photojpeg",
         "mov",
         {176, 144, 2000, true},
         "gst-launch-1.0",
         BARS(176, 144, "25/1",
              50) " ! jpegenc ! qtmux name=m ! filesink location={out} " TONE_44K(200) " ! m."},
        {"mpeg2-ps",
         "mpg",
         {352, 240, 2000, true},
         "gst-launch-1.0",
         BARS(352, 240, "30000/1001", 60) " ! mpeg2enc format=3 ! avmux_mpeg name=m ! filesink "
                                          "location={out} " TONE_44K(200) " ! avenc_mp2 ! m."},
        {"mpeg1",
         "mpg",
         {320, 240, 2000, true},
         "gst-launch-1.0",
         BARS(320, 240, "25/1", 50) " ! mpeg2enc format=0 ! avmux_mpeg name=m ! filesink "
                                    "location={out} " TONE_44K(200) " ! avenc_mp2 ! m."},
        {"cinepak",
         "avi",
         {160, 120, 2000, true},
         "ffmpeg",
         FF_BARS("160x120", "15", "2") " " FF_TONE("22050", "2") " -c:v cinepak -c:a pcm_u8 {out}"},
        {"msvideo1",
         "avi",
         {160, 120, 2000, true},
         "ffmpeg",
         FF_BARS("160x120", "15", "2") " " FF_TONE("22050",
                                                   "2") " -c:v msvideo1 -c:a pcm_u8 {out}"},
        {"sorenson",
         "mov",
         {160, 120, 2000, true},
         "ffmpeg",
         FF_BARS("160x120", "15", "2") " " FF_TONE_STEREO("22050", "2") " -c:v svq1 -c:a pcm_s16be "
                                                                        "{out}"},
        {"qtrle",
         "mov",
         {160, 120, 2000, true},
         "ffmpeg",
         FF_BARS("160x120", "15", "2") " " FF_TONE_STEREO("22050", "2") " -c:v qtrle -c:a "
                                                                        "pcm_s16be {out}"},
        {"checkerboard",
         "mov",
         {160, 120, 1000, false},
         "gst-launch-1.0",
         "videotestsrc num-buffers=25 pattern=checkers-1 ! "
         "video/x-raw,format=RGB,width=160,height=120,framerate=25/1 ! pngenc ! qtmux ! filesink "
         "location={out}"},
        {"solid",
         "avi",
         {160, 120, 1000, false},
         "gst-launch-1.0",
         "videotestsrc num-buffers=25 pattern=solid-color foreground-color=0xffc83c28 ! "
         "video/x-raw,width=160,height=120,framerate=25/1 ! jpegenc quality=95 ! avimux ! filesink "
         "location={out}"},
        {"audio-only",
         "wav",
         {0, 0, 2000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):s=44100:d=2 -c:a pcm_s16le "
         "{out}"},
        {"burst",
         "wav",
         {0, 0, 1000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=if(between(t\\,0.5\\,0.51)\\,0.5*sin(2*PI*1000*t)\\,0):s=44100:d=1 "
         "-c:a pcm_s16le {out}"},
        {"video-only",
         "avi",
         {160, 120, 2000, false},
         "gst-launch-1.0",
         BARS(160, 120, "25/1", 50) " ! jpegenc ! avimux ! filesink location={out}"},
        {"truncated", "avi", {}, nullptr, nullptr, FixtureKind::MotionJpegAvi, 0.4},
        {"truncated", "mpg", {}, nullptr, nullptr, FixtureKind::MpegProgram, 0.5},
        {"header-only", "avi", {}, nullptr, nullptr, FixtureKind::MotionJpegAvi, 0, nullptr, 2048},
        {"not-a-movie",
         "avi",
         {},
         nullptr,
         nullptr,
         FixtureKind::NotAMovie,
         0,
         "This is a text file, not a movie.\n"},
        {"bench640",
         "avi",
         {640, 480, 20000, true},
         "gst-launch-1.0",
         "videotestsrc num-buffers=500 pattern=smpte horizontal-speed=4 ! "
         "video/x-raw,width=640,height=480,framerate=25/1 ! videoconvert ! jpegenc ! avimux "
         "name=m ! filesink location={out} " TONE_44K(2000) " ! m."},
        {"centre-5.1",
         "wav",
         {0, 0, 2000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=0|0|0.5*sin(2*PI*440*t)|0|0|0:s=44100:d=2:channel_layout=5.1 "
         "-c:a pcm_s16le {out}"},
        {"bursts-on-white",
         "avi",
         {640, 480, 4000, true},
         "ffmpeg",
         "-f lavfi -i color=c=black:s=640x480:r=25:d=4 -f lavfi -i "
         "aevalsrc=if(gte(t\\,0.31)*lt(mod(t-0.31\\,1)\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)"
         ":s=44100:d=4 "
         "-vf drawbox=c=white:t=fill:enable=gte(t\\,0.31)*lt(mod(t-0.31\\,1)\\,0.1) -c:v mjpeg "
         "-q:v 5 -c:a pcm_s16le {out}"},
        {"checkerboard-2to1",
         "mkv",
         {160, 120, 1000, false, 320},
         "ffmpeg",
         "-f lavfi -i color=size=160x120:rate=25:duration=1,format=gbrp,"
         "geq=r=255*mod(X+Y+1\\,2):g=255*mod(X+Y\\,2):b=0,setsar=2 -c:v ffv1 -pix_fmt bgr0 "
         "{out}"},
        {"mpeg2-16to9",
         "mpg",
         {160, 120, 2000, true, 213},
         "ffmpeg",
         FF_BARS("160x120", "25", "2") " " FF_TONE_STEREO("44100", "2") " -vf setsar=4/3 -c:v "
                                                                        "mpeg2video -c:a mp2 -f "
                                                                        "mpeg {out}"},
        {"raw-rgb",
         "avi",
         {160, 120, 1000, false},
         "ffmpeg",
         "-f lavfi -i smptebars=size=160x120:rate=15:duration=1 -c:v rawvideo -pix_fmt bgr24 "
         "{out}"},
        {"colour-steps-pitched",
         "avi",
         {160, 120, 6000, true},
         "ffmpeg",
         FF_COLOUR_STEPS("6", "2", "4") " -c:v mjpeg -q:v 3 -c:a pcm_s16le {out}"},
        {"centre-7.1-pcm",
         "mov",
         {0, 0, 2000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=0|0|0.5*sin(2*PI*440*t)|0|0|0|0|0:s=44100:d=2 "
         "-c:a pcm_s16le {out}"},
        {"mono",
         "wav",
         {0, 0, 2000, true},
         "ffmpeg",
         FF_TONE("44100", "2") " -c:a pcm_s16le {out}"},
        {"turned-90",
         "mov",
         {320, 240, 1000, false},
         "ffmpeg",
         "-f lavfi -i smptebars=size=320x240:rate=5:duration=1,format=rgb24 -c:v copy "
         "-metadata:s:v rotate=90 {out}"},
        {"turned-180",
         "mov",
         {320, 240, 1000, false},
         "ffmpeg",
         "-f lavfi -i smptebars=size=320x240:rate=5:duration=1,format=rgb24 -c:v copy "
         "-metadata:s:v rotate=180 {out}"},
        {"turned-270",
         "mov",
         {320, 240, 1000, false},
         "ffmpeg",
         "-f lavfi -i smptebars=size=320x240:rate=5:duration=1,format=rgb24 -c:v copy "
         "-metadata:s:v rotate=270 {out}"},
        {"still-png",
         "avi",
         {},
         "ffmpeg",
         "-f lavfi -i smptebars=size=160x120 -frames:v 1 -c:v png -f image2pipe {out}"},
        {"h264-aac-5.1",
         "mp4",
         {320, 240, 2000, true},
         "ffmpeg",
         FF_BARS("320x240", "25", "2") " -f lavfi -i "
                                       "aevalsrc=0|0|0.5*sin(2*PI*440*t)|0|0|0:s=48000:d=2:"
                                       "channel_layout=5.1 -c:v libx264 -preset ultrafast "
                                       "-pix_fmt yuv420p -c:a aac -b:a 192k {out}"},
        {"h264-1280x720",
         "mp4",
         {1280, 720, 1000, false},
         "ffmpeg",
         FF_BARS("1280x720", "25", "1") " -c:v libx264 -preset ultrafast -pix_fmt yuv420p {out}"},
        {"aac-7.1",
         "mp4",
         {0, 0, 2000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=0|0|0.5*sin(2*PI*440*t)|0|0|0|0|0:s=48000:d=2:channel_layout=7.1 "
         "-c:a aac -b:a 256k {out}"},
        {"ac3-5.1",
         "mkv",
         {0, 0, 2000, true},
         "ffmpeg",
         "-f lavfi -i aevalsrc=0|0|0.5*sin(2*PI*440*t)|0|0|0:s=48000:d=2:channel_layout=5.1 "
         "-c:a ac3 {out}"},
        {"colour-steps-short",
         "avi",
         {160, 120, 1800, true},
         "ffmpeg",
         FF_COLOUR_STEPS("1.8", "0.6", "1.2") " -c:v mjpeg -q:v 3 -c:a pcm_s16le {out}"},
        {"loud-tone",
         "avi",
         {160, 120, 3000, true},
         "ffmpeg",
         FF_GREY_TONE("0.251189", "3") " -c:v mjpeg -q:v 3 -c:a pcm_s16le {out}"},
        {"quiet-tone",
         "avi",
         {160, 120, 3000, true},
         "ffmpeg",
         FF_GREY_TONE("0.0251189", "3") " -c:v mjpeg -q:v 3 -c:a pcm_s16le {out}"},
        {"mpeg4-pcm-640",
         "avi",
         {640, 480, 10000, true},
         "ffmpeg",
         FF_BARS("640x480", "25",
                 "10") " -f lavfi -i aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*"
                       "1000*t):s=48000:d=10 -c:v mpeg4 -q:v 4 -c:a pcm_s16le {out}"},
        {"h264-aac-1080",
         "mp4",
         {1920, 1080, 10000, true},
         "ffmpeg",
         FF_BARS("1920x1080", "25", "10") " -f lavfi -i aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*"
                                          "1000*t):s=48000:d=10 -c:v libx264 -preset ultrafast "
                                          "-pix_fmt yuv420p -c:a aac -b:a 192k "
                                          "{out}"},
    };
    return recipes[static_cast<int>(kind)];
}

// The tag covers program, arguments, text and both cut sizes, with a null field hashed as empty
// text, so any change to how a file is made gives a new name; the facts, name and extension are
// not hashed, so editing only the facts never remakes a file. The path has the form
// FixtureDirectory/name-tag.extension.
QString cachedPath(const Recipe& recipe) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArray(recipe.program ? recipe.program : ""));
    hash.addData(QByteArray(recipe.arguments ? recipe.arguments : ""));
    hash.addData(QByteArray(recipe.text ? recipe.text : ""));
    hash.addData(QByteArray::number(recipe.cutFraction));
    hash.addData(QByteArray::number(recipe.cutBytes));
    if (recipe.cutFraction > 0 || recipe.cutBytes > 0)
        hash.addData(Fixture(recipe.cutFrom).toUtf8());
    // Eight hex digits keep 32 bits of the MD5 sum in the name.
    const QString tag = QString::fromLatin1(hash.result().toHex().left(8));
    return QStringLiteral("%1/%2-%3.%4")
        .arg(FixtureDirectory(), QLatin1String(recipe.name), tag,
             QLatin1String(recipe.extension));
}

// Builds the argument list, runs the program directly, and waits for it; true only for a normal
// exit with code 0 within two minutes. Failures log the program's whole output and return false.
bool runCommand(const Recipe& recipe, const QString& out) {
    QStringList arguments;
    const QStringList words =
        QString::fromLatin1(recipe.arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words)
        arguments << QString(word).replace(QStringLiteral("{out}"), out);
    // FFmpeg gets quiet logging and -y so it writes {out} without asking; gst-launch-1.0 gets -q
    // to silence its progress output.
    if (QLatin1String(recipe.program) == QLatin1String("ffmpeg"))
        arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                QStringLiteral("error"), QStringLiteral("-y")} +
                    arguments;
    else
        arguments.prepend(QStringLiteral("-q"));
    QProcess process;
    // Merging stdout and stderr lets readAll below return every message the tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromLatin1(recipe.program), arguments);
    // This wait fails mainly when the program is not installed or cannot be executed.
    if (!process.waitForStarted(10000)) {
        qWarning("fixture %s: %s cannot be started (scripts/install-deps installs it)",
                 recipe.name, recipe.program);
        return false;
    }
    // A timeout, a crash and a nonzero exit code all count as failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // After a timeout the process is still running; killing it stops it writing the partial
        // file that Fixture then removes.
        process.kill();
        qWarning("fixture %s: %s failed:\n%s", recipe.name, recipe.program,
                 process.readAll().constData());
        return false;
    }
    return true;
}

// Writes the fixed text when there is one; otherwise reads the whole source into memory and keeps
// a prefix. An empty source path, an unreadable source or nothing written returns false.
bool writeCut(const Recipe& recipe, const QString& out) {
    if (recipe.text) {
        QFile file(out);
        return file.open(QIODevice::WriteOnly) && file.write(recipe.text) > 0;
    }
    // Makes the source fixture first if it is not cached yet.
    const QString source = Fixture(recipe.cutFrom);
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    QFile file(out);
    // For example, TruncatedAvi keeps 0.4 of its source, so a 100000-byte MotionJpegAvi gives
    // 40000 bytes, truncated toward zero; HeaderOnlyAvi keeps exactly 2048.
    const qsizetype kept = recipe.cutBytes > 0
                               ? recipe.cutBytes
                               : static_cast<qsizetype>(bytes.size() * recipe.cutFraction);
    // A zero-byte write fails here, so a cut of 0 bytes is treated as not made.
    return file.open(QIODevice::WriteOnly) && file.write(bytes.left(kept)) > 0;
}

} // namespace

// Adjacent string literals join the build directory macro and "/fixtures" at compile time.
QString FixtureDirectory() {
    return QStringLiteral(KESTRUNE_BUILD_DIR "/fixtures");
}

// Reads the table only: no file is made and no process runs.
FixtureFacts FixtureInfo(FixtureKind kind) {
    return recipeOf(kind).facts;
}

// Returns the cached path, or makes the file and returns its path, or returns an empty string
// after a warning.
QString Fixture(FixtureKind kind) {
    const Recipe& recipe = recipeOf(kind);
    const QString path = cachedPath(recipe);
    // A zero-length file left by an earlier failure counts as missing and is made again.
    if (QFileInfo(path).size() > 0)
        return path;
    QDir().mkpath(FixtureDirectory());
    // Made under a private name and renamed, so tests running at once never see half a file.
    const QFileInfo target(path);
    // The process id in the name keeps concurrent test processes writing separate partial files,
    // and the leading dot keeps it apart from finished names.
    const QString partial = QStringLiteral("%1/.part-%2-%3")
                                .arg(target.absolutePath())
                                .arg(QCoreApplication::applicationPid())
                                .arg(target.fileName());
    // Clears any leftover from an earlier run that had the same process id.
    QFile::remove(partial);
    const bool made = recipe.program ? runCommand(recipe, partial) : writeCut(recipe, partial);
    // A tool that exits with code 0 but writes nothing still counts as a failure.
    if (!made || QFileInfo(partial).size() == 0) {
        QFile::remove(partial);
        qWarning("fixture %s could not be made", recipe.name);
        return QString();
    }
    // QFile::rename does not replace an existing file, so any old target is removed first.
    QFile::remove(path);
    // If rename fails but the target now has bytes, another process finished the same fixture
    // first and its file is used; only a failure with no usable target returns empty.
    if (!QFile::rename(partial, path) && QFileInfo(path).size() == 0) {
        QFile::remove(partial);
        return QString();
    }
    // Removes the partial file left behind when rename failed but another process's file is used.
    QFile::remove(partial);
    return path;
}
