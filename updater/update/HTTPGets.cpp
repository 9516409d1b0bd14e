/*
 * Performs one HTTP request at a time with libcurl on a thread of its own and reports to callbacks
 * on the owner's thread. Start copies the settings into a TWorker; libcurl then feeds the body
 * through WriteBody to Take, which fills a file or a string. Progress and the end are handed over
 * under the worker's mutex, and ProcessEvents picks them up. Finish joins the thread, calls the
 * closing callback and discards the worker. With WaitThread set, Start pumps events itself;
 * otherwise the owner has to keep calling ProcessEvents.
 */
#include "updater/update/HTTPGets.h"

#include "exchange/CurlTls.h"
#include "helpers/UserInterface.h"
#include "platform/ProxySettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>

namespace {

constexpr size_t kChunkBytes = 1281;
// A text body is an update list, never this large.
constexpr size_t kMaxTextBytes = size_t{64} << 20;
// How often the waiting start operations let the owner's events run.
constexpr std::chrono::milliseconds kPendingEventsPause{10};
// However steadily data trickle in, one request ends after an hour.
constexpr long kOverallLimitSeconds = 3600;

void InitCurlOnce() {
    // Requests run on separate threads, so call_once keeps the global initialisation to a single
    // run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// Status 0 means no response arrived and gives an empty text. Codes without a case of their own
// keep their number, as 403 does.
std::string HTTPStatusText(long status) {
    switch (status) {
    case 0:
        return {};
    case 401:
        return "401( 未授權的請求訊息！)";
    case 404:
        return "404( 找不到網頁！)";
    case 500:
        return "500( 伺服器內部發生錯誤！)";
    default:
        return std::to_string(status) + "( 無法取得主機回應！)";
    }
}

// State shared by both threads. The settings are a copy, so the owner may change its own during a
// request. The hand-over fields are guarded by `mutex`; the transfer state belongs to the worker
// until it has ended.
struct THTTPGet::TWorker {
    TSettings settings;
    bool toFile = false;
    bool reportsProgress = false;
    // Atomic because the owner sets it without the mutex while the worker polls it.
    std::atomic<bool> stop{false};

    // Results, read by the owner after `ended`.
    std::string body;
    std::string errorText;
    bool success = false;
    int64_t totalSize = 0;
    int64_t readed = 0;

    // Hand-over to the owner's thread.
    std::mutex mutex;
    std::condition_variable changed;
    // Set by the worker and cleared by the owner once the callback has returned.
    bool progressPending = false;
    int64_t progressTotal = 0;
    int64_t progressReaded = 0;
    bool ended = false;
    bool abandoned = false;

    // Transfer state of the worker.
    CURL* curl = nullptr;
    // The headers are checked once: at the first body bytes, or after the transfer when there were
    // none.
    bool headersChecked = false;
    bool refused = false;
    std::ofstream file;

    void Execute();
    bool Perform();
    bool CheckHeaders();
    bool Take(const char* data, size_t size);
    void HandOverProgress();
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* worker = static_cast<THTTPGet::TWorker*>(user);
    const size_t n = size * count;
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
    return worker->Take(data, n) ? n : 0;
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero answer aborts the transfer, even while no data arrive.
    return static_cast<THTTPGet::TWorker*>(user)->stop ? 1 : 0;
}

std::optional<std::string> ProxyOf(const THTTPGet::TSettings& settings) {
    std::optional<std::string> host = ValidProxyHost(settings.ProxyURL);
    std::optional<std::string> port = ValidProxyPort(settings.ProxyPort);
    if (!host || !port)
        return std::nullopt;
    return *host + ":" + *port;
}

} // namespace

// Runs before any byte is stored. The target file is opened, and so truncated, only after status
// 200; an error page therefore leaves an existing file as it was.
bool THTTPGet::TWorker::CheckHeaders() {
    headersChecked = true;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        errorText = HTTPStatusText(status);
        return false;
    }
    // libcurl gives -1 when the length is unknown. Binary data are refused then, other data go on
    // with a total of 0.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0 && settings.BinaryData)
        return false;
    totalSize = length < 0 ? 0 : static_cast<int64_t>(length);
    readed = 0;
    if (toFile) {
        file.open(settings.FileName, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
    } else {
        body.clear();
    }
    return true;
}

bool THTTPGet::TWorker::Take(const char* data, size_t size) {
    if (stop || refused)
        return false;
    if (!headersChecked && !CheckHeaders()) {
        refused = true;
        return false;
    }
    // Splits what libcurl delivers, so progress is reported per piece: 3000 bytes become 1281,
    // 1281 and 438.
    while (size > 0) {
        if (stop)
            return false;
        const size_t n = std::min(size, kChunkBytes);
        if (toFile) {
            if (!file.write(data, static_cast<std::streamsize>(n)))
                return false;
        } else {
            // Tested before appending, so the body never grows past the limit.
            if (body.size() + n > kMaxTextBytes)
                return false;
            body.append(data, n);
        }
        readed += static_cast<int64_t>(n);
        data += n;
        size -= n;
        if (reportsProgress)
            HandOverProgress();
    }
    return true;
}

// Blocks the transfer until the owner has handled this report, so one slot is enough and no report
// is overwritten. `abandoned` releases the wait when the owner is being destroyed and will not
// answer.
void THTTPGet::TWorker::HandOverProgress() {
    std::unique_lock lock(mutex);
    progressTotal = totalSize;
    progressReaded = readed;
    progressPending = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !progressPending || abandoned; });
}

bool THTTPGet::TWorker::Perform() {
    const std::string proxyText = settings.UseProxy ? ProxyOf(settings).value_or("") : "";
    // An unusable proxy setting fails the request; it does not fall back to a direct connection.
    if (settings.UseProxy && proxyText.empty())
        return false;
    const long milliseconds = settings.TimeOut > 0 ? settings.TimeOut : 60000;
    // Rounds up to whole seconds: 1500 ms gives 2, and a timeout of 0 or less gives 60.
    const long seconds = std::max(1L, (milliseconds + 999) / 1000);
    curl_slist* headers = curl_slist_append(nullptr, ("Accept: " + settings.AcceptTypes).c_str());
    if (!settings.PostQuery.empty())
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    // libcurl does not copy the list, so it has to live until the transfer is over. It is freed on
    // exceptions too, such as the one std::stol throws for a port that is no number.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    curl_easy_setopt(curl, CURLOPT_URL, settings.URL.c_str());
    if (!settings.HTTPPort.empty())
        curl_easy_setopt(curl, CURLOPT_PORT, std::stol(settings.HTTPPort));
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    if (!settings.Agent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, settings.Agent.c_str());
    if (!settings.Referer.empty())
        curl_easy_setopt(curl, CURLOPT_REFERER, settings.Referer.c_str());
    if (!settings.UserName.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.UserName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.Password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    if (!settings.PostQuery.empty()) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer; the worker's settings stay unchanged throughout the
        // transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, settings.PostQuery.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(settings.PostQuery.size()));
    }
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    SetVerification(curl, settings.CAFile);
    SetConnectionPolicy(curl, "http,https", settings.UseProxy ? &proxyText : nullptr);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
    // Gives up when less than one byte a second arrives over `seconds`; a slow but steady transfer
    // goes on until the overall limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kOverallLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Without this libcurl would not call CheckStop.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK || stop)
        return false;
    // An empty body never reaches Take, so the status is checked here; an empty 404 still gets its
    // error text.
    if (!headersChecked && !CheckHeaders())
        return false;
    if (toFile) {
        // Closing flushes the last bytes, and a failure there shows in fail(). The size must also
        // match the announced length.
        file.close();
        return !file.fail() && totalSize == readed;
    }
    // An empty text counts as a failure.
    return readed != 0;
}

void THTTPGet::TWorker::Execute() {
    InitCurlOnce();
    curl = curl_easy_init();
    if (curl) {
        // An exception leaving the thread function would terminate the program.
        try {
            success = Perform();
        } catch (const std::exception&) {
            success = false;
            errorText.clear();
        }
        curl_easy_cleanup(curl);
    }
    // Still open when the transfer failed. Closed before `ended` is set, so the owner finds the
    // file released.
    if (file.is_open())
        file.close();
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
}

THTTPGet::THTTPGet() = default;

// Ends a running request without calling OnError. `abandoned` is set under the mutex, so a worker
// about to wait for the owner cannot miss it; otherwise join could block forever.
THTTPGet::~THTTPGet() {
    if (!worker_)
        return;
    worker_->stop = true;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->abandoned = true;
        worker_->changed.notify_all();
    }
    thread_.join();
}

void THTTPGet::GetFile() { Start(true); }
void THTTPGet::GetString() { Start(false); }

// Only asks the worker to stop. The end still arrives through ProcessEvents, as OnError with an
// empty text.
void THTTPGet::Abort() {
    if (!worker_)
        return;
    worker_->stop = true;
    succeeded_ = false;
}

void THTTPGet::Start(bool toFile) {
    // A second request is ignored while one is running.
    if (worker_)
        return;
    worker_ = std::make_unique<TWorker>();
    worker_->settings = Settings;
    worker_->toFile = toFile;
    // Fixed at the start: without a progress callback the worker never waits for the owner.
    worker_->reportsProgress = static_cast<bool>(OnProgress);
    TWorker* worker = worker_.get();
    thread_ = std::thread([worker] { worker->Execute(); });
    if (!WaitThread)
        return;
    // The owner's events run every few milliseconds, the worker's at once.
    auto lastPending = std::chrono::steady_clock::now() - kPendingEventsPause;
    // Event handlers and callbacks can finish the request, which destroys the worker; the pointer
    // comparison detects that without touching it.
    while (worker_.get() == worker) {
        if (std::chrono::steady_clock::now() - lastPending >= kPendingEventsPause) {
            UI().ProcessPendingEvents();
            lastPending = std::chrono::steady_clock::now();
        }
        ProcessEvents();
        if (worker_.get() != worker)
            break;
        std::unique_lock lock(worker->mutex);
        // Wakes early for progress or the end, so the worker is not held up by the longer pause
        // between event runs.
        worker->changed.wait_for(lock, std::chrono::milliseconds(5),
                                 [worker] { return worker->progressPending || worker->ended; });
    }
}

void THTTPGet::ProcessEvents() {
    if (!worker_)
        return;
    TWorker& worker = *worker_;
    std::unique_lock lock(worker.mutex);
    if (worker.progressPending) {
        const int64_t total = worker.progressTotal;
        const int64_t readed = worker.progressReaded;
        // The callback runs without the mutex. The flag is cleared only after it returns, which
        // keeps the worker waiting until then.
        lock.unlock();
        if (OnProgress)
            OnProgress(total, readed);
        lock.lock();
        worker.progressPending = false;
        worker.changed.notify_all();
    }
    if (worker.ended) {
        lock.unlock();
        Finish();
    }
}

void THTTPGet::Finish() {
    // After the join the results can be read without the mutex.
    thread_.join();
    TWorker& worker = *worker_;
    // A stop wins over a transfer that had already succeeded.
    succeeded_ = worker.success && !worker.stop;
    if (!succeeded_) {
        if (OnError)
            OnError(worker.stop ? std::string() : worker.errorText);
    } else if (worker.toFile) {
        if (OnDoneFile)
            OnDoneFile(worker.settings.FileName, worker.totalSize);
    } else if (OnDoneString) {
        OnDoneString(worker.body);
    }
    // Discarded after the callbacks, which are given references into it. A request started inside
    // a callback is therefore ignored.
    worker_.reset();
}
