// probex: analyses media files through the library's exports and prints the
// full report, the one-line summary or JSON.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fields.h"
#include "json_value.h"
#include "platform.h"
#include "probex.h"
#include "sjis.h"

namespace fs = std::filesystem;
using probex_cli::Cp932ToUtf8;
using probex_cli::FieldSpec;
using probex_cli::IsTerminal;
using probex_cli::PathFromUtf8;
using probex_cli::PathToUtf8;
using probex_cli::Separator;

namespace {

// Printed to stdout by --help and -h. The exit statuses it lists are the ones that ParseArguments,
// UsageError and RunCommand's cannot-open branch produce.
constexpr char kUsage[] =
    "Usage: probex [options] PATH...\n"
    "Analyses media files, and the files of folders, in the order given.\n"
    "\n"
    "  --one             one line per file: summary, a tab, the path\n"
    "  --json            one JSON array, one object per file, with its streams\n"
    "  --fields LIST     chosen fields (comma-separated) of every stream as\n"
    "                    tab-separated rows under a header; --fields help\n"
    "                    lists them\n"
    "  --csv             the rows of --fields as CSV (RFC 4180)\n"
    "  -r, --recursive   descend into subfolders\n"
    "  -j N, --jobs N    analyse N files at once (output stays in order)\n"
    "  --templates DIR   folder of FORMAT.INI and CODECS.INI\n"
    "  --version         print the library version\n"
    "  --help            print this help\n"
    "\n"
    "Exit status: 0 when every path was analysed, 1 when a path could not be\n"
    "opened, 2 for a usage error.\n";

// kJson and kFields analyse through the library's JSON export, while kFull and kOne use its text
// reports. kFields comes from --fields, or from --csv when no other mode was given.
enum class Mode { kFull, kOne, kJson, kFields };

// What --csv alone shows.
constexpr char kDefaultFields[] =
    "path,index,kind,codec,codecName,width,height,frameRate,sampleRate,channels,bitRate,duration,language,title";

// Filled by ParseArguments. jobs is always 1 to 256 there, and fields holds the specs that
// ParseFieldList chose.
struct Options {
  Mode mode = Mode::kFull;
  std::vector<const FieldSpec*> fields;
  Separator separator = Separator::kTab;
  bool recursive = false;
  unsigned jobs = 1;
  std::string templates;
  std::vector<std::string> paths;
};

// One file's outcome. A worker thread writes it, and the printing loop takes it under the mutex
// once its ready flag is set.
struct Result {
  std::string path;
  bool opened = false;
  std::string text;  // what the mode prints for this file
};

// Returns 2 so that callers can return its result as the exit status directly.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "probex: %s\nTry 'probex --help'.\n", message.c_str());
  return 2;
}

// Decodes by the lead byte's high bits: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and
// 11110xxx four. Any other lead byte, or a sequence running past the end, becomes one U+FFFD, and
// decoding resumes at the next byte. Continuation bytes are not checked; their low six bits are
// taken as they are.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    size_t n;
    if (c < 0x80) cp = c, n = 1;
    else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
    else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
    else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
    else cp = 0xFFFD, n = 1;
    if (n > 1) {
      if (i + n > s.size()) {
        cp = 0xFFFD, n = 1;
      } else {
        // For example, é is C3 A9: cp starts at 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
      }
    }
    i += n;
    // Above U+FFFF the code point becomes a surrogate pair. For U+1F600, 0x1F600 - 0x10000 is
    // 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// FORMAT.INI beside the program (build tree, portable copy), else the
// installed data directory.
std::string DefaultTemplateDirectory() {
  std::string own = probex_cli::ExecutableDirectory();
  std::error_code ec;
  // ExecutableDirectory already ends in a separator, so the file name is appended directly. An
  // error from exists counts as absent.
  if (!own.empty() && fs::exists(PathFromUtf8(own + "FORMAT.INI"), ec)) return own;
  return VORTAQ_DATADIR;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonList(const char (*entries)[PROBEX_TEXT_BYTES], int32_t count, int32_t limit) {
  std::string out = "[";
  // count is clamped to 0..limit, so a negative or oversized count in the record never indexes
  // past entries. Each entry is cut at its first NUL or at PROBEX_TEXT_BYTES, then converted from
  // CP932.
  for (int32_t i = 0; i < std::clamp(count, 0, limit); ++i) {
    if (i) out += ", ";
    out += JsonString(Cp932ToUtf8(std::string(entries[i], strnlen(entries[i], PROBEX_TEXT_BYTES))));
  }
  return out + "]";
}

// strnlen stops at the field's size when the field holds no NUL.
std::string Field(const char* text, size_t size) { return Cp932ToUtf8(std::string(text, strnlen(text, size))); }

// A JSON object built from the record alone, with no streams array. Analyse uses it when the
// library's JSON export gave nothing usable.
std::string JsonObject(const std::string& path, const MediaInfo& info) {
  char number[64];
  std::string out = "  {\"path\": " + JsonString(path);
  out += ", \"formatId\": " + std::to_string(info.formatId);
  out += ", \"formatName\": " + JsonString(Field(info.formatName, sizeof info.formatName));
  out += ", \"errorText\": " + JsonString(Field(info.errorText, sizeof info.errorText));
  out += ", \"video\": " + JsonList(info.videoText, info.videoCount, PROBEX_MAX_VIDEO);
  out += ", \"audio\": " + JsonList(info.audioText, info.audioCount, PROBEX_MAX_AUDIO);
  out += ", \"extra\": " + JsonList(info.extraText, info.extraCount, PROBEX_MAX_EXTRA);
  // Both -1.0 and non-finite values print as null. %.17g prints enough digits for a double to read
  // back exactly.
  if (info.duration == -1.0 || !std::isfinite(info.duration)) {
    out += ", \"duration\": null";
  } else {
    std::snprintf(number, sizeof number, "%.17g", info.duration);
    out += ", \"duration\": ";
    out += number;
  }
  out += ", \"fileSize\": " + std::to_string(info.fileSize) + "}";
  return out;
}

std::string Report(const MediaInfo& info, bool full) {
  // Length first, then a buffer of that size. The buffer is zero-filled and at least one byte
  // long, so data() is a terminated string even when the library reports a length of 0 or less.
  int32_t length = full ? ConvertFullLen(&info) : ConvertOneLen(&info);
  std::vector<char> buffer(static_cast<size_t>(std::max(length, 1)), '\0');
  if (full)
    ConvertFull(&info, buffer.data());
  else
    ConvertOne(&info, buffer.data());
  // The library's lines end in CR LF; a terminal and a pipe want LF.
  std::string text = Cp932ToUtf8(buffer.data());
  std::string out;
  // Drops each CR that directly precedes an LF. A lone CR, or a CR as the last byte, is kept.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The library's JSON of one file, also filling the record.
std::string AnalysisJson(MediaInfo& info) {
  // Most analyses fit: one pass. A bigger one is analysed again.
  thread_local std::vector<char> buffer(64 * 1024);
  // The buffer is thread_local, so each worker reuses its own across files. GetFileInfoJson
  // returns the size it needs including the terminating NUL; when that exceeds the buffer, the
  // buffer grows to it and the file is analysed a second time.
  int32_t needed = GetFileInfoJson(&info, buffer.data(), static_cast<int32_t>(buffer.size()));
  if (needed > static_cast<int32_t>(buffer.size())) {
    buffer.resize(static_cast<size_t>(needed));
    needed = GetFileInfoJson(&info, buffer.data(), static_cast<int32_t>(buffer.size()));
  }
  // A result of 0 or less, or a second call that needed even more, gives an empty string. Analyse
  // then falls back to JsonObject.
  if (needed <= 0 || needed > static_cast<int32_t>(buffer.size())) return std::string();
  // needed - 1 leaves out the NUL.
  return std::string(buffer.data(), static_cast<size_t>(needed - 1));
}

// The library names the file by the path the record holds: empty when the
// path did not fit it. Show the path as given.
std::string WithGivenPath(const std::string& json, const std::string& path) {
  const std::string head = "{\"path\": \"";
  // Only JSON that starts exactly with a path member is rewritten. The scan steps over two bytes
  // at each backslash, so an escaped quote does not end the string early. With no closing quote,
  // the JSON is returned as it came.
  if (json.compare(0, head.size(), head) != 0) return json;
  size_t i = head.size();
  while (i < json.size() && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
  if (i >= json.size()) return json;
  // Ill-formed UTF-8 in the given path becomes U+FFFD, so the output stays valid JSON. Everything
  // after the old closing quote is kept.
  return "{\"path\": " + JsonString(probex_cli::ValidUtf8(path)) + json.substr(i + 1);
}

// Runs on worker threads. Each call allocates and zero-fills its own MediaInfo, so no record is
// shared between threads.
Result Analyse(const std::string& path, const Options& options) {
  Mode mode = options.mode;
  Result result;
  result.path = path;
  auto info = std::make_unique<MediaInfo>();
  std::memset(info.get(), 0, sizeof(MediaInfo));
  // The copy happens only when the path leaves room for a terminating zero unit, which the memset
  // has already written.
  std::u16string wide = Utf8ToUtf16(path);
  // A path that does not fit the record is left empty: the library then
  // reports it as unopenable instead of analysing a cut path.
  if (wide.size() < PROBEX_PATH_UNITS) std::copy(wide.begin(), wide.end(), info->path);
  std::string json;
  if (mode == Mode::kJson || mode == Mode::kFields)
    json = WithGivenPath(AnalysisJson(*info), path);
  else
    GetFileInfoAuto(info.get());
  // Any formatId other than 2 counts as opened. On a 2, the printing loop reports the file and
  // sets exit status 1.
  result.opened = info->formatId != 2;
  switch (mode) {
    case Mode::kFull:
      result.text = path + "\n" + Report(*info, true) + "\n\n";
      break;
    case Mode::kOne:
      result.text = Report(*info, false) + "\t" + path + "\n";
      break;
    case Mode::kJson:
      // RunCommand prints the brackets and the commas between entries; the entry itself ends
      // without a newline.
      result.text = "  " + (json.empty() ? JsonObject(path, *info) : json);
      break;
    case Mode::kFields: {
      probex_cli::JsonValue value;
      // When the library's JSON is empty or does not parse, the record-only object is parsed
      // instead, so FileRows always gets a value.
      if (!probex_cli::ParseJson(json, value)) probex_cli::ParseJson(JsonObject(path, *info), value);
      result.text = probex_cli::FileRows(value, options.fields, options.separator);
      break;
    }
  }
  return result;
}

// Files of a folder in name order, so runs are repeatable.
void CollectFolder(const fs::path& folder, bool recursive, std::vector<std::string>& out) {
  std::vector<fs::path> files, folders;
  std::error_code ec;
  // An iteration error ends the listing with what was read so far. Entries whose is_directory
  // check fails count as files.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->is_directory(sec))
      folders.push_back(it->path());
    else
      files.push_back(it->path());
  }
  // Sorted paths make the output order the same on every run. A folder's own files come before
  // those of its subfolders.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& f : files) out.push_back(PathToUtf8(f));
  if (recursive)
    for (const fs::path& d : folders) CollectFolder(d, true, out);
}

// Returns 0 to go on, 0 with done set after printing help, the version or the field list, or 2
// from UsageError. A later mode option overrides an earlier one.
int ParseArguments(int argc, char** argv, Options& options, bool& done) {
  done = false;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-", an empty argument, and anything after "--" are paths, not options.
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
    } else if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      done = true;
      return 0;
    } else if (arg == "--version") {
      std::printf("probex %d\n", GetDllVersion());
      done = true;
      return 0;
    } else if (arg == "--one") {
      options.mode = Mode::kOne;
    } else if (arg == "--json") {
      options.mode = Mode::kJson;
    } else if (arg == "--fields" || arg.rfind("--fields=", 0) == 0) {
      std::string list;
      if (arg == "--fields") {
        if (++i >= argc) return UsageError("--fields needs a list of fields");
        list = argv[i];
      } else {
        // substr(9) skips the nine characters of "--fields=".
        list = arg.substr(9);
      }
      if (list == "help") {
        std::fputs(probex_cli::FieldHelp().c_str(), stdout);
        done = true;
        return 0;
      }
      std::string unknown;
      if (!probex_cli::ParseFieldList(list, options.fields, unknown))
        return UsageError("unknown field '" + unknown + "' (probex --fields help lists them)");
      options.mode = Mode::kFields;
    } else if (arg == "--csv") {
      options.separator = Separator::kCsv;
    } else if (arg == "-r" || arg == "--recursive") {
      options.recursive = true;
    } else if (arg == "-j" || arg == "--jobs" || arg.rfind("-j", 0) == 0 || arg.rfind("--jobs=", 0) == 0) {
      std::string value;
      if (arg == "-j" || arg == "--jobs") {
        if (++i >= argc) return UsageError(arg + " needs a number");
        value = argv[i];
      } else {
        value = arg.rfind("--jobs=", 0) == 0 ? arg.substr(7) : arg.substr(2);
      }
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      // strtol must consume the whole value: "", "4x", "0" and "300" are all rejected.
      if (value.empty() || *end != '\0' || n < 1 || n > 256) return UsageError("-j needs a number from 1 to 256");
      options.jobs = static_cast<unsigned>(n);
    } else if (arg == "--templates" || arg.rfind("--templates=", 0) == 0) {
      if (arg == "--templates") {
        if (++i >= argc) return UsageError("--templates needs a folder");
        options.templates = argv[i];
      } else {
        // substr(12) skips the twelve characters of "--templates=".
        options.templates = arg.substr(12);
      }
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  // Runs after the loop, so --csv may come before or after --fields. --csv with no mode option
  // selects kFields with kDefaultFields, and with --one or --json it is a usage error.
  if (options.separator == Separator::kCsv && options.mode != Mode::kFields) {
    if (options.mode != Mode::kFull) return UsageError("--csv goes with --fields only");
    std::string unknown;
    probex_cli::ParseFieldList(kDefaultFields, options.fields, unknown);
    options.mode = Mode::kFields;
  }
  if (options.paths.empty()) return UsageError("no path given");
  return 0;
}

}  // namespace

// Progress of a long batch on the terminal that stderr is: files done of the
// total, files per second and the current folder, redrawn a few times a
// second on one line and erased at the end. Never on stdout.
class Progress {
 public:
  // Batches of fewer files never show progress.
  static constexpr size_t kLongBatch = 100;

  // Shown only when the batch is long and stderr is a terminal; in the JSON and fields modes,
  // stdout must be a terminal as well. sharesTerminal_ records whether stdout is a terminal,
  // meaning results and the progress line may share one screen.
  Progress(size_t total, bool forPrograms)
      : total_(total), start_(std::chrono::steady_clock::now()),
        // JSON or rows piped elsewhere are for programs: leave the terminal quiet.
        enabled_(total >= kLongBatch && IsTerminal(stderr) && !(forPrograms && !IsTerminal(stdout))),
        sharesTerminal_(IsTerminal(stdout)) {}

  // Before a result goes to stdout: a progress line on the same terminal
  // would run into it.
  void BeforeOutput() {
    if (sharesTerminal_) Clear();
  }
  void Clear() {
    // Erases only when a line is on screen, so repeated calls write nothing more.
    if (shown_) Erase();
  }

  void Update(size_t done, const std::string& path) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // Redraws at most every 200 ms. The final count (done == total_) and the first call, while
    // shown_ is false, are always drawn.
    if (shown_ && now - drawn_ < std::chrono::milliseconds(200) && done < total_) return;
    drawn_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    char head[96];
    std::snprintf(head, sizeof head, "%zu/%zu files, %.0f files/s, ", done, total_, seconds > 0 ? done / seconds : 0.0);
    std::string folder = PathToUtf8(PathFromUtf8(path).parent_path());
    // Columns left for the folder after the head and two spare columns; 0 when the head alone
    // fills the width.
    size_t room = Columns() > std::strlen(head) + 2 ? Columns() - std::strlen(head) - 2 : 0;
    if (folder.size() > room) {
      // Keeps the end of the folder. With 30 columns of room and a 50-byte folder, the first 20
      // bytes are dropped, then the cut moves past UTF-8 continuation bytes.
      size_t cut = folder.size() - room;
      while (cut < folder.size() && (static_cast<unsigned char>(folder[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
      folder = folder.substr(cut);
    }
    // \r returns to column 0 and \x1b[K clears the rest of the line, so a shorter redraw leaves no
    // tail of the one before.
    std::fprintf(stderr, "\r%s%s\x1b[K", head, folder.c_str());
    std::fflush(stderr);
    shown_ = true;
  }

 private:
  void Erase() {
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }
  static size_t Columns() { return probex_cli::TerminalColumns(); }

  size_t total_;
  std::chrono::steady_clock::time_point start_, drawn_;
  bool enabled_, sharesTerminal_;
  // True while a progress line is on screen. Update sets it, and Erase clears it.
  bool shown_ = false;
};

// Sets the template folder, expands folders into one file list, then analyses on a thread pool
// while this thread prints results strictly in list order.
int probex_cli::RunCommand(int argc, char** argv) {
  Options options;
  bool done = false;
  if (int status = ParseArguments(argc, argv, options, done); status != 0 || done) return status;

  std::string templates = options.templates.empty() ? DefaultTemplateDirectory() : options.templates;
  // Adds a separator when missing, so the folder always ends in one, as ExecutableDirectory's
  // result does.
  if (!templates.empty() && !probex_cli::IsSeparator(templates.back())) templates += probex_cli::kSeparator;
  std::u16string wideTemplates = Utf8ToUtf16(templates);
  // Any nonzero SetPath result is reported as a too-long path and exits with status 2.
  if (SetPath(wideTemplates.c_str()) != 0) {
    std::fprintf(stderr, "probex: template folder path is too long: %s\n", templates.c_str());
    return 2;
  }

  int status = 0;
  std::vector<std::string> files;
  for (const std::string& path : options.paths) {
    std::error_code ec;
    // A path that is not a folder, or whose check fails, goes into the list as given.
    if (fs::is_directory(PathFromUtf8(path), ec))
      CollectFolder(PathFromUtf8(path), options.recursive, files);
    else
      files.push_back(path);
  }

  // results and ready are indexed like files and are guarded by mutex. next hands out the indices,
  // so each file is analysed once.
  std::vector<Result> results(files.size());
  std::vector<char> ready(files.size(), 0);
  std::mutex mutex;
  std::condition_variable cv;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add gives each worker the next unclaimed index. A worker stops once that index passes
    // the end.
    for (size_t i; (i = next.fetch_add(1)) < files.size();) {
      Result r = Analyse(files[i], options);
      std::lock_guard<std::mutex> lock(mutex);
      results[i] = std::move(r);
      ready[i] = 1;
      // notify_all wakes the printer, which waits for one specific index.
      cv.notify_all();
    }
  };
  // Never more threads than files, and one even for an empty list.
  unsigned threads = std::min<size_t>(options.jobs, std::max<size_t>(files.size(), 1));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);

  Progress progress(files.size(), options.mode == Mode::kJson || options.mode == Mode::kFields);
  if (options.mode == Mode::kJson) std::fputs("[\n", stdout);
  if (options.mode == Mode::kFields) std::fputs(probex_cli::HeaderRow(options.fields, options.separator).c_str(), stdout);
  for (size_t i = 0; i < files.size(); ++i) {
    Result r;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Waits for each index in turn, so the output follows the file list whatever order the
      // workers finish in. The result is moved out under the lock and printed after it is
      // released.
      cv.wait(lock, [&] { return ready[i] != 0; });
      r = std::move(results[i]);
    }
    progress.BeforeOutput();
    if (options.mode == Mode::kJson && i > 0) std::fputs(",\n", stdout);
    std::fputs(r.text.c_str(), stdout);
    std::fflush(stdout);
    if (!r.opened) {
      // Erases the progress line so that the error does not share a line with it.
      progress.Clear();
      std::fprintf(stderr, "probex: cannot open %s\n", r.path.c_str());
      status = 1;
    }
    progress.Update(i + 1, files[i]);
  }
  progress.Clear();
  if (options.mode == Mode::kJson) {
    // An empty list prints "[\n]\n"; otherwise the last entry's line is ended first.
    std::fputs(files.empty() ? "]\n" : "\n]\n", stdout);
    std::fflush(stdout);
  }
  // Every index has been claimed and printed by now, so each worker has left its loop and the
  // joins return.
  for (std::thread& t : pool) t.join();
  return status;
}
