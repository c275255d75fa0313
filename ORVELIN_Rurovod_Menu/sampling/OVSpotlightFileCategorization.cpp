#include "sampling/OVSpotlightFileCategorization.h"

#include <algorithm>
#include <array>

#include "platform/files/ParallelFileSearch.h"
#include "platform/allocator/FreedMemory.h"
#include "platform/strings/Strings.h"

namespace {

// Linux has no ".app" bundles: its self-contained applications are AppImage files, so
// they make the applications category. The other lists are the system's own.
constexpr std::string_view kApps[] = {"appimage"};
constexpr std::string_view kArchives[] = {"7z", "bz2", "dmg", "gz", "iso", "mpkg", "pkg", "rar", "tar", "tgz", "xar", "zip"};
constexpr std::string_view kDocuments[] = {"css", "csv", "doc", "docx", "html", "js", "json", "key", "numbers", "md",
                                           "pages", "pdf", "php", "pptx", "rtf", "swift", "txt", "xlsx", "xml"};
constexpr std::string_view kImages[] = {"ai",   "arw", "bmp", "cr2", "dng", "eps", "gif", "heic",
                                        "jpeg", "jpg", "nef", "png", "psd", "raw", "svg", "tiff"};
constexpr std::string_view kMusic[] = {"aac", "aif", "aiff", "alac", "ape", "caf", "dff", "dsf", "flac",
                                       "m4a", "mid", "midi", "mka",  "mp3", "ogg", "wav", "wma", "wv"};
constexpr std::string_view kVideos[] = {"avi", "flv", "m2ts", "mkv", "mov", "mp4", "mpeg",
                                        "mpg", "mts", "ts",   "vob", "webm", "wmv"};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view extension) {
    return std::find(std::begin(list), std::end(list), extension) != std::end(list);
}

// The type identifiers of the categories; nothing reads them. Linux names kinds of
// file by media type.
const char* identifierOf(FoundFileCategoryType type) {
    switch (type) {
        case FoundFileCategoryType::apps: return "application/vnd.appimage";
        case FoundFileCategoryType::archives: return "application/x-archive";
        case FoundFileCategoryType::documents: return "text/plain";
        case FoundFileCategoryType::images: return "image/*";
        case FoundFileCategoryType::music: return "audio/*";
        case FoundFileCategoryType::videos: return "video/*";
        case FoundFileCategoryType::unknown: break;
    }
    return "application/octet-stream";
}

}  // namespace

OVSpotlightFileCategorization::OVSpotlightFileCategorization(std::shared_ptr<files::IFileSearch> search, std::string root,
                                                             std::function<void()> releaseMemory)
    : search_(search ? std::move(search) : std::make_shared<files::ParallelFileSearch>()),
      root_(std::move(root)),
      releaseMemory_(releaseMemory ? std::move(releaseMemory) : allocator::releaseFreedMemory),
      queue_(std::make_unique<dispatch::DispatchQueue>("com.orvelin.filecategorization", "file.categories")) {}

OVSpotlightFileCategorization::~OVSpotlightFileCategorization() {
    stop();
    queue_.reset();
    didFoundFileCategories_.sendCompletion();
}

void OVSpotlightFileCategorization::start() {
    // 30 days before now, taken at the start.
    auto bound = std::chrono::system_clock::now() - std::chrono::seconds(2592000);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        if (stopFlag_) stopFlag_->store(true);
        stopFlag_ = flag;
    }
    files::FileSearchQuery query{root_, 102400, bound};
    // The queue is the categoriser's own and is joined in its destructor, so the work
    // may use it without holding it.
    queue_->async([this, query, flag] {
        {
            auto result = search_->search(query, *flag);
            handleGatheringFinished(result, flag);
        }
        // The scan threads freed their found paths and folder lists into arenas of their
        // own, which the allocator keeps; give those pages back, finished or stopped.
        releaseMemory_();
    });
}

void OVSpotlightFileCategorization::stop() {
    std::lock_guard lock(mutex_);
    if (stopFlag_) stopFlag_->store(true);
}

void OVSpotlightFileCategorization::handleGatheringFinished(const files::FileSearchResult& result,
                                                            const std::shared_ptr<std::atomic<bool>>& stopped) {
    if (stopped->load() || result.status == files::FileSearchResult::Status::stopped) return;
    {
        // This search is over; a later stop has nothing to stop.
        std::lock_guard lock(mutex_);
        if (stopFlag_ == stopped) stopFlag_.reset();
    }
    if (result.status == files::FileSearchResult::Status::failed) {
        didFoundFileCategories_.send({});
        return;
    }
    didFoundFileCategories_.send(categorize(result.files));
}

std::string OVSpotlightFileCategorization::pathExtension(std::string_view path) {
    std::string_view name = strings::lastPathComponent(path);
    auto dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

FoundFileCategoryType OVSpotlightFileCategorization::categoryOf(std::string_view path) {
    std::string extension = pathExtension(path);
    if (contains(kApps, extension)) return FoundFileCategoryType::apps;
    if (contains(kArchives, extension)) return FoundFileCategoryType::archives;
    if (contains(kDocuments, extension)) return FoundFileCategoryType::documents;
    if (contains(kImages, extension)) return FoundFileCategoryType::images;
    if (contains(kMusic, extension)) return FoundFileCategoryType::music;
    if (contains(kVideos, extension)) return FoundFileCategoryType::videos;
    return FoundFileCategoryType::unknown;
}

std::vector<FoundFileCategoryPtr> OVSpotlightFileCategorization::categorize(const std::vector<files::FoundFile>& found) {
    std::array<std::int64_t, 7> sums{};
    for (const auto& file : found) sums[static_cast<std::size_t>(categoryOf(file.path))] += file.size;
    std::vector<FoundFileCategoryPtr> categories;
    for (auto type : allFoundFileCategoryTypes())
        categories.push_back(
            std::make_shared<OVFoundFileCategory>(identifierOf(type), type, sums[static_cast<std::size_t>(type)]));
    return categories;
}
