// CNotifyAppStandIn: the client application that serves the notify pipe, for the server's
// thread tests. A pipe server on plain Win32 pipe calls (one instance, message mode,
// overlapped so that it can stop at any time) that reads each PIPEDATA text the provider
// writes, records the message text it carries, and answers APP_LOAD and APP_CONTACT_GET from
// its table: APP_LOAD with TRUE, a contact query with the names the table holds for the
// number, APP_NAMES_GET with the application list it is given. Told to, it holds its answers back until the test lets them go. Not started, it is
// the absent application.
//
// Windows only.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pipes/pipe_data.h"
#include "threads/record_types.h"

class CNotifyAppStandIn {
public:
    static constexpr char kMark = '\xA7';

    explicit CNotifyAppStandIn(std::string pipeName) : m_pipeName(std::move(pipeName)) {
        m_stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~CNotifyAppStandIn() {
        Stop();
        ::CloseHandle(m_stop);
    }

    // The contact the application knows for a number: the fields after the number in its
    // answer (last name, first name, company, joined by the separator).
    void SetContact(const std::string& number, const std::string& fields) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_contacts[number] = fields;
    }
    // The answer to "APP_NAMES_GET" (the applications the client program offers); empty: none.
    void SetAppNames(const std::string& answer) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_appNames = answer;
    }
    // TRUE: answers wait until ReleaseAnswers.
    void HoldAnswers(bool hold) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = hold;
    }
    void ReleaseAnswers() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = false;
        m_releaseNow = true;
    }

    // Makes the pipe and serves it on a thread of its own; TRUE once the pipe exists.
    bool Start() {
        m_thread = std::thread([this] { Serve(); });
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(15), [this] { return m_listening || m_failed; }) &&
               m_listening;
    }
    void Stop() {
        ::SetEvent(m_stop);
        if (m_thread.joinable()) m_thread.join();
    }

    // Every message text received, in order.
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }
    // The texts that begin with prefix.
    std::vector<std::string> TextsOf(const std::string& prefix) {
        std::vector<std::string> of;
        for (const std::string& text : Texts()) {
            if (text.compare(0, prefix.size(), prefix) == 0) of.push_back(text);
        }
        return of;
    }
    bool WaitTexts(const std::string& prefix, std::size_t count, int milliseconds = 15000) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] {
            std::size_t n = 0;
            for (const std::string& text : m_texts) n += text.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
            return n >= count;
        });
    }

private:
    void Serve() {
        HANDLE pipe = ::CreateNamedPipeA(m_pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536, 0,
                                         nullptr);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_listening = pipe != INVALID_HANDLE_VALUE;
            m_failed = !m_listening;
        }
        m_changed.notify_all();
        if (pipe == INVALID_HANDLE_VALUE) return;
        HANDLE io = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        while (::WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) {
            if (!Connect(pipe, io)) break;
            Talk(pipe, io);
            ::DisconnectNamedPipe(pipe);
        }
        ::CancelIo(pipe);
        ::CloseHandle(io);
        ::CloseHandle(pipe);
    }

    // Waits for the pending operation or the stop: TRUE with the byte count when it ended.
    bool Await(HANDLE pipe, HANDLE io, OVERLAPPED& overlapped, DWORD& bytes, DWORD& error) {
        for (;;) {
            HANDLE handles[2] = {io, m_stop};
            const DWORD waited = ::WaitForMultipleObjects(2, handles, FALSE, 20);
            if (waited == WAIT_OBJECT_0 + 1) {
                ::CancelIo(pipe);
                ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
                return false;
            }
            if (waited == WAIT_TIMEOUT) {
                PostHeldAnswers(pipe, io);
                continue;
            }
            error = ::GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) ? 0 : ::GetLastError();
            return true;
        }
    }

    bool Connect(HANDLE pipe, HANDLE io) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = io;
        ::ResetEvent(io);
        if (::ConnectNamedPipe(pipe, &overlapped)) return true;
        const DWORD error = ::GetLastError();
        if (error == ERROR_PIPE_CONNECTED) return true;
        if (error != ERROR_IO_PENDING) return false;
        DWORD bytes = 0;
        DWORD result = 0;
        return Await(pipe, io, overlapped, bytes, result) && result == 0;
    }

    void Talk(HANDLE pipe, HANDLE io) {
        std::string message;
        char buffer[4096];
        for (;;) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = io;
            ::ResetEvent(io);
            DWORD bytes = 0;
            DWORD error = 0;
            if (::ReadFile(pipe, buffer, sizeof buffer, &bytes, &overlapped)) {
                error = 0;
                ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
            } else {
                error = ::GetLastError();
                if (error == ERROR_IO_PENDING && !Await(pipe, io, overlapped, bytes, error)) return;
            }
            if (error != 0 && error != ERROR_MORE_DATA) return;
            message.append(buffer, bytes);
            if (error == ERROR_MORE_DATA) continue;
            Handle(pipe, io, message);
            message.clear();
        }
    }

    // A read may carry several zero-terminated texts.
    void Handle(HANDLE pipe, HANDLE io, const std::string& message) {
        std::size_t start = 0;
        while (start < message.size()) {
            std::size_t end = message.find('\0', start);
            if (end == std::string::npos) end = message.size();
            if (end > start) HandleOne(pipe, io, message.substr(start, end - start));
            start = end + 1;
        }
    }

    void HandleOne(HANDLE pipe, HANDLE io, const std::string& message) {
        CVyPIPEData record;
        if (VyFailed(record.ReadFromText(message))) return;
        const std::string text = record.GetXMLData();
        std::string answer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_texts.push_back(text);
            answer = AnswerOf(text);
            if (!answer.empty() && m_hold) {
                m_held.push_back(answer);
                answer.clear();
            }
        }
        m_changed.notify_all();
        if (!answer.empty()) Write(pipe, io, answer);
    }

    // Under the lock: the answer to a text, empty for none.
    std::string AnswerOf(const std::string& text) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t mark = text.find(kMark, start);
            fields.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
            if (mark == std::string::npos) break;
            start = mark + 1;
        }
        if (fields[0] == "APP_LOAD" && fields.size() >= 2) return "APP_LOAD" + std::string(1, kMark) + fields[1] +
                                                                  std::string(1, kMark) + "TRUE";
        if (fields[0] == "APP_NAMES_GET") return m_appNames;
        if (fields[0] == "APP_CONTACT_GET" && fields.size() >= 4) {
            const auto found = m_contacts.find(fields[3]);
            if (found == m_contacts.end()) return std::string();
            return text + std::string(1, kMark) + found->second;
        }
        return std::string();
    }

    void PostHeldAnswers(HANDLE pipe, HANDLE io) {
        std::vector<std::string> answers;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_releaseNow) return;
            m_releaseNow = false;
            answers.swap(m_held);
        }
        // The read stays pending on its own event; the write has one of its own.
        (void)io;
        HANDLE written = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        for (const std::string& answer : answers) Write(pipe, written, answer);
        ::CloseHandle(written);
    }

    void Write(HANDLE pipe, HANDLE io, const std::string& text) {
        CVyPIPEData record;
        record.GetPipeName() = m_pipeName;
        record.SetMessageDataType(K_VYDT_CSTRING);
        record.SetXMLData(text);
        std::string bytes;
        if (VyFailed(record.WriteToText(bytes))) return;
        bytes.push_back('\0');
        OVERLAPPED overlapped{};
        overlapped.hEvent = io;
        ::ResetEvent(io);
        DWORD done = 0;
        if (!::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &overlapped) &&
            ::GetLastError() == ERROR_IO_PENDING) {
            ::GetOverlappedResult(pipe, &overlapped, &done, TRUE);
        }
    }

    std::string m_pipeName;
    HANDLE m_stop = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_listening = false;
    bool m_failed = false;
    bool m_hold = false;
    bool m_releaseNow = false;
    std::map<std::string, std::string> m_contacts;
    std::string m_appNames;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_held;
};
