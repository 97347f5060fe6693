// The program pictures read ahead on a thread of their own during the start-up.

#include "src/controls/ProgramPicturesAhead.h"

#include <QDir>
#include <QHash>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "src/imaging/ImgX_Import.h"

namespace modUtilities::pictures_ahead {
namespace {

struct Entry {
    enum State { Waiting, Reading, Read, Failed, Skipped };
    QString path;
    State state = Waiting;
    QImage picture;
};

struct Store {
    std::mutex lock;                  // guards everything below but the thread itself
    std::condition_variable changed;  // an entry was read, or the read-ahead is stopping
    std::vector<Entry> entries;
    QHash<QString, size_t> index;  // path -> entry
    bool stopping = false;
    bool finished = true;  // no thread reads (it has come to the end of the folder, or stopped)
    std::thread worker;

    ~Store() { StopAndJoin(); }

    void StopAndJoin() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
        std::lock_guard<std::mutex> guard(lock);
        entries.clear();
        index.clear();
    }

    // Under the lock.
    void Finish() {
        finished = true;
        changed.notify_all();
    }

    void Work(const QString& folder) {
        // The listing is the thread's own work too: until it is there, every picture is read by
        // whoever asks for it.
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        // Named as the program names them: the folder, a slash, the file's name.
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) return Finish();
            entries.reserve(size_t(files.size()));
            for (const QFileInfo& file : files) {
                index.insert(prefix + file.fileName(), entries.size());
                entries.push_back(Entry{prefix + file.fileName(), Entry::Waiting, QImage()});
            }
        }
        for (size_t i = 0;; ++i) {
            QString path;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (stopping || i >= entries.size()) return Finish();
                if (entries[i].state != Entry::Waiting) continue;
                entries[i].state = Entry::Reading;
                path = entries[i].path;
            }
            QImage picture;
            bool ok = false;
            try {
                ok = ReadPictureInBackground(path, picture);
            } catch (...) {
                ok = false;
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                entries[i].state = ok ? Entry::Read : Entry::Failed;
                entries[i].picture = std::move(picture);
            }
            changed.notify_all();
        }
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void Start(const QString& folder) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.worker.joinable()) return;
    s.stopping = false;
    s.finished = false;
    s.worker = std::thread([&s, folder] { s.Work(folder); });
}

bool Take(const QString& path, QImage& picture) {
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    const auto found = s.index.constFind(path);
    if (found == s.index.cend()) return false;
    Entry& entry = s.entries[*found];
    if (entry.state == Entry::Waiting) {
        // Not begun: the caller reads it now, and the thread passes it by.
        entry.state = Entry::Skipped;
        return false;
    }
    // A read-ahead stopping lets its pictures go: whoever waits reads the picture itself.
    s.changed.wait(guard, [&] { return s.stopping || entry.state != Entry::Reading; });
    if (s.stopping || entry.state != Entry::Read) return false;
    picture = entry.picture;
    return true;
}

void WaitUntilRead() {
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return s.finished; });
}

void Stop() { TheStore().StopAndJoin(); }

}  // namespace modUtilities::pictures_ahead
