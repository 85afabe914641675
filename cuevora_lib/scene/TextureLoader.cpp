#include "scene/TextureLoader.h"

#include "platform/ThreadNames.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The two queues, always locked job mutex first, and the thread that serves the first.
struct Loader {
    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<TextureJob> jobs;
    std::mutex uploadMutex;
    std::deque<std::function<void()>> uploads;
    std::thread thread;
    bool stopping = false;

    ~Loader() { stop(); }

    void run() {
        for (;;) {
            TextureJob job;
            {
                std::unique_lock lock(jobMutex);
                jobReady.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = jobs.front();
            }
            bool decoded = false;
            try {
                decoded = job.decode && job.decode();
            } catch (...) {
                decoded = false;  // a failed decode leaves nothing to upload
            }
            std::scoped_lock both(jobMutex, uploadMutex);
            jobs.pop_front();
            if (decoded && job.upload) uploads.push_back(job.upload);
        }
    }

    void stop() {
        {
            std::lock_guard lock(jobMutex);
            stopping = true;
        }
        jobReady.notify_all();
        if (thread.joinable()) thread.join();
    }
};

Loader& loader() {
    static Loader instance;
    return instance;
}

}  // namespace

void startTextureLoader() {
    Loader& l = loader();
    std::lock_guard lock(l.jobMutex);
    if (l.thread.joinable() || l.stopping) return;
    l.thread = std::thread([&l] {
        platform::setThreadName(platform::currentThreadId(), "TextureLoader");
        l.run();
    });
}

void stopTextureLoader() { loader().stop(); }

bool queueTextureJob(TextureJob job) {
    startTextureLoader();
    Loader& l = loader();
    {
        std::lock_guard lock(l.jobMutex);
        if (l.stopping) return false;
        l.jobs.push_back(std::move(job));
    }
    l.jobReady.notify_one();
    return true;
}

bool uploadPendingTextures() {
    Loader& l = loader();
    std::function<void()> upload;
    {
        std::lock_guard lock(l.uploadMutex);
        if (l.uploads.empty()) return false;
        upload = std::move(l.uploads.front());
        l.uploads.pop_front();
    }
    upload();
    return true;
}

int waitForTextureLoads() {
    Loader& l = loader();
    int ran = 0;
    for (;;) {
        {
            std::scoped_lock both(l.jobMutex, l.uploadMutex);
            if (l.jobs.empty() && l.uploads.empty()) return ran;
        }
        if (uploadPendingTextures()) ++ran;
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
