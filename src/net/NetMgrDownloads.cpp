// Level publish and downloads: the three-part upload of a player's level, and the downloads of
// published level files, pictures (single, local, and the queue) and the word list.
#include <fmt/format.h>

#include "data/LevelRecords.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/text/Format.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/UtilPopup.h"
#include "net/NetMgr.h"
#include "protocol/Endpoints.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"

namespace game {
namespace {

namespace paths = protocol::paths;
using Download::AddressForLog;
using Download::Kilobytes;

// The game-server client's side of a failed picture load.
class NetPictureReport final : public PictureLoadReport {
public:
    explicit NetPictureReport(engine::Ref<NetMgr> net) : net_(std::move(net)) {}
    void PictureNotLoaded(std::string_view failure, engine::HttpRequestState state) override;

private:
    // Tested before use in PictureNotLoaded, so a report that finds no manager behind it does
    // nothing.
    engine::Ref<NetMgr> net_;
};

}  // namespace

// The failure path shared by every download -------------------------------------------------------

void NetMgr::DownloadFailed(std::string_view failure, engine::HttpRequestState state) {
    // The text is stored on every failure, but the popup shows only when the request ended in a
    // state other than Finished. A request that finished and still counts as failed changes
    // netErrorMsg and nothing on screen.
    netErrorMsg = std::string(failure);
    if (state != engine::HttpRequestState::Finished)
        Util::ShowTipsPanel(fmt::format("{}({})", Util::Words("G_327"), engine::HttpRequestStateName(state)), true, true,
                            false, kMessageSeconds, true);
}

void NetPictureReport::PictureNotLoaded(std::string_view failure, engine::HttpRequestState state) {
    if (net_) net_->DownloadFailed(failure, state);
}

void NetMgr::ProvidePictureReport() {
    // The member owns the report and Provide receives only the bare pointer, so the object must be
    // created first and stay in pictureReport_ while picture loads can still look it up.
    pictureReport_ = std::make_unique<NetPictureReport>(engine::Ref<NetMgr>(this));
    engine::Provide<PictureLoadReport>(pictureReport_.get(), *this);
}

// Publishing ---------------------------------------------------------------------------------------

void NetMgr::PublishLevel(const LevelCellData& level, const CustomProxyRecords::ConfigJson& config,
                          std::vector<std::uint8_t> png, ReplyCallback callback) {
    const UserData& user = UserData::Get();
    protocol::PublishRecord record;
    record.uid = static_cast<int>(user.userId);
    // A missing name, Index or MD5 goes out as an empty string; it does not stop the publish.
    record.name = level.levelName.value_or("");
    record.templateId = config.Index.value_or("");
    record.username = user.userName;
    record.isfree = true;
    record.md5 = config.MD5.value_or("");
    record.frame = level.frame;
    record.mat = level.material;
    const engine::Json body = engine::ToJson(record);
    // The level file and the picture are held as shared, constant data, so the attempt can carry
    // them without copying the bytes again and nothing can alter them along the way.
    auto levelFile = std::make_shared<const std::string>(engine::ToJsonText(config));
    auto picture = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
    const std::string url = PublishLevelUrl();
    // Only the log gets the redacted body; the attempt below carries the full one. This must run
    // before the attempt is built, because it reads the sizes of levelFile and picture, which are
    // then moved away.
    engine::Log(engine::Format(
        "[PublishLevel] <color=#00F8FB>Publish to {0}</color>\nJsonData: {1}\nConfig size: {2}kb\nPng size: {3}kb", url,
        engine::WriteJson(engine::Redactor().Redact(body)), Kilobytes(levelFile->size()), Kilobytes(picture->size())));
    Attempt attempt{url, engine::WriteJson(body), std::move(callback), "PublishLevel", 0, true, user.userId,
                    std::move(levelFile), std::move(picture)};
    engine::StartTask(*this, PublishLevelProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
}

// Not a coroutine itself: it hands back the task made by Exchange, with Settle passed as the step
// that handles the outcome.
engine::Task NetMgr::PublishLevelProcess(engine::Ref<NetMgr> self, Attempt attempt) {
    // The exchange's own send, poll and settling; Send adds the level file and the picture.
    return Exchange(std::move(self), std::move(attempt), &NetMgr::Settle);
}

// Level files --------------------------------------------------------------------------------------

void NetMgr::DownloadLevelConfig(std::string url, ReplyCallback callback) {
    // Raised before the task starts, so the load is already counted when this call returns.
    // DownloadLevelConfigProcess lowers it once the fetch is over.
    ++configLoading;
    engine::StartTask(*this, DownloadLevelConfigProcess(engine::Ref<NetMgr>(this), std::move(url), std::move(callback)));
}

engine::Task NetMgr::DownloadLevelConfigProcess(engine::Ref<NetMgr> self, std::string url, ReplyCallback callback) {
    // Fetch writes its result into this shared object, which is read only after the wait.
    auto got = std::make_shared<Downloaded>();
    co_await Download::Fetch(DownloadSource::Web, url, kMaxLevelFileBytes, got);
    // The manager can be gone after the wait. Then the task ends without touching the counter and
    // without calling the callback.
    if (!self) co_return;
    // Lowered before any outcome is looked at, so a failed fetch, an unreadable file and a good
    // level all balance the increment in DownloadLevelConfig.
    --self->configLoading;
    const std::string_view shown = AddressForLog(DownloadSource::Web, url);
    // Only a failed fetch goes through DownloadFailed. A file that arrives but does not read is
    // logged and answered with an empty Json, leaving netErrorMsg as it was.
    if (!got->ok) {
        engine::LogError(fmt::format("[DownloadConfig] Download config ({}) failed.\nError: {}", shown, got->failure));
        self->DownloadFailed(got->failure, got->state);
        callback.Invoke(engine::Json());
        co_return;
    }
    // What the store holds is outside input: a file that does not read is no level, never a throw.
    const std::string bytes(got->body.begin(), got->body.end());
    // Doubles as the verdict: empty means the level is good. Each check that fails must therefore
    // leave some text here.
    std::string why;
    std::optional<engine::Json> level;
    if (auto text = protocol::DecipherLevelFile(bytes, BundleVersion::Instance().requestKey); !text) {
        why = "it does not decipher under the fixed key";
    } else {
        level = engine::ParseJsonText(*text, why);
        // The prefix keeps why non-empty even if the parser gave no reason. A file that deciphers
        // to [1,2] passes this test but fails the next one, as a JSON array.
        if (!level) why = "it is no JSON: " + why;
        else if (!level->is_object()) why = std::string("it is a JSON ") + level->type_name() + ", not an object";
    }
    if (!why.empty()) {
        engine::LogError(fmt::format("[DownloadConfig] Download config ({}) is no level file: {}", shown, why));
        callback.Invoke(engine::Json());
        co_return;
    }
    engine::Log(engine::Format("[DownloadConfig] Download config ({0}) success. {1}kb", shown, Kilobytes(bytes.size())));
    // level holds a value here, since each path that leaves it empty has filled why and returned
    // above.
    callback.Invoke(*level);
}

// Pictures -----------------------------------------------------------------------------------------

void NetMgr::DownloadImage(std::string url, PictureCallback callback) {
    engine::StartTask(*this, Download::LoadPicture(DownloadSource::Web, std::move(url), std::string(Download::kPictureTag),
                                                   std::move(callback)));
}

void NetMgr::LoadLocalImage(std::string absolutePath, PictureCallback callback) {
    engine::StartTask(*this, Download::LoadPicture(DownloadSource::LocalFile, std::move(absolutePath),
                                                   std::string(Download::kPictureTag), std::move(callback)));
}

// The list is shared with the caller, and the callback must remove the head on each call, with a
// picture or with null. Given A, B, C, the turns then fetch A, B and C; a callback that removed
// nothing would get A three times.
engine::Task NetMgr::DownLoadImagesProcess(std::shared_ptr<std::vector<std::string>> urls, PictureCallback callback) {
    if (!urls) co_return;
    // Fixed at the start: addresses added while the queue runs do not add turns.
    const std::size_t turns = urls->size();
    for (std::size_t turn = 0; turn < turns; ++turn) {
        // Leaves only by break or co_return. Each turn that is not cut short by an emptied list
        // calls the callback exactly once, however many tries it took.
        for (int tries = 1;; ++tries) {
            // The caller emptied its list: there is no head to fetch.
            if (urls->empty()) co_return;
            // Always the head: the caller's callback takes it off.
            const std::string head = urls->front();
            // Like head, a copy: the caller may change the list during the wait, and a reference
            // into it could then dangle.
            const std::string shown(AddressForLog(DownloadSource::Web, head));
            // Fresh for each try, so nothing from a failed fetch carries over to the next.
            auto got = std::make_shared<Downloaded>();
            co_await Download::Fetch(DownloadSource::Web, head, Download::kMaxPictureBytes, got);
            if (got->ok) {
                std::string why;
                auto picture = Download::DecodePicture(got->body, why);
                if (picture) {
                    engine::Log(engine::Format("[DownLoadImages] Download image ({0}) success. {1}kb", shown,
                                               Kilobytes(got->body.size())));
                } else {
                    // The server answered: another try would bring the same bytes.
                    engine::LogWarning(fmt::format("[DownLoadImages] Download image ({}) failed: {}", shown, why));
                }
                // picture is null when decoding failed. The callback still runs, because the head
                // has to come off before the next turn reads the front.
                callback.Invoke(picture);
                break;
            }
            // Runs for each failed try, not just the last, so one picture can be reported several
            // times. With no report provided, the failure is passed over and the retry goes on.
            if (auto* report = engine::Provided<PictureLoadReport>()) report->PictureNotLoaded(got->failure, got->state);
            // tries starts at 1, so kImageTries counts all fetches, the first included: a value of
            // 3 would mean two retries before the null.
            if (tries >= kImageTries) {
                engine::LogWarning(fmt::format("[DownLoadImages] Download image ({}) failed.", shown));
                callback.Invoke(nullptr);
                break;
            }
        }
    }
}

// The word list ------------------------------------------------------------------------------------

void NetMgr::DownloadSensitiveWords(std::string url, TextCallback callback) {
    engine::StartTask(*this,
                      DownloadSensitiveWordsProcess(engine::Ref<NetMgr>(this), std::move(url), std::move(callback)));
}

engine::Task NetMgr::DownloadSensitiveWordsProcess(engine::Ref<NetMgr> self, std::string url, TextCallback callback) {
    auto got = std::make_shared<Downloaded>();
    co_await Download::Fetch(DownloadSource::Web, url, kMaxWordListBytes, got);
    // As with level files, a manager that is gone after the wait means the callback is never
    // called.
    if (!self) co_return;
    const std::string_view shown = AddressForLog(DownloadSource::Web, url);
    if (!got->ok) {
        self->DownloadFailed(got->failure, got->state);
        engine::LogError(
            fmt::format("[DownloadSensitive] Download SensitiveWords ({}) failed.\nError: {}", shown, got->failure));
        // nullopt marks a failed download; a list that arrives with no bytes gives an empty string
        // instead, so the receiver can tell them apart.
        callback.Invoke(std::nullopt);
        co_return;
    }
    engine::Log(engine::Format("[DownloadSensitive] Download SensitiveWords ({0}) success. {1}kb", shown,
                               Kilobytes(got->body.size())));
    // The bytes are passed on as they came, with no check of their encoding or content.
    callback.Invoke(std::string(got->body.begin(), got->body.end()));
}

}  // namespace game
