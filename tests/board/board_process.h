// farrowick-board started as a program for the tests, and a plain HTTP
// client that says exactly what it sends.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct HttpAnswer {
    int status = 0; // 0 when no answer came
    std::string head; // the status line and the headers
    std::string body;
};

// Sends request as it is to 127.0.0.1:port and reads the answer to its end.
inline HttpAnswer SendRaw(int port, const std::string& request) {
    HttpAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return answer;
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return answer;
    }
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break; // the server may answer before it has read everything
        sent += static_cast<size_t>(n);
    }
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    if (text.starts_with("HTTP/1.")) answer.status = std::atoi(text.c_str() + 9);
    const size_t bodyAt = text.find("\r\n\r\n");
    if (bodyAt != std::string::npos) answer.body = text.substr(bodyAt + 4);
    answer.head = text.substr(0, bodyAt);
    return answer;
}

inline HttpAnswer Http(int port, const std::string& method, const std::string& path, const std::string& body = "") {
    return SendRaw(port, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
}

// The server, or a worker, in a process of its own; killed with SIGKILL when
// it is dropped.
class BoardProcess {
public:
    explicit BoardProcess(const std::vector<std::string>& options) : BoardProcess(WithBoard(options), "") {}
    // The whole command (the board under another program, say), its
    // standard error into errorsFile when one is given.
    BoardProcess(std::vector<std::string> command, const std::string& errorsFile) {
        std::vector<char*> argv;
        for (std::string& w : command) argv.push_back(w.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            if (!errorsFile.empty()) {
                const int err = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                ::dup2(err, 2);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Its first line says where it listens, once it does.
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const size_t colon = line.rfind(':');
        if (line.find("listening") != std::string::npos && colon != std::string::npos) {
            port_ = std::atoi(line.c_str() + colon + 1);
        }
        ready_ = !line.empty();
    }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
    ~BoardProcess() { kill(); }

    bool ready() const { return ready_; }
    int port() const { return port_; }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    static std::vector<std::string> WithBoard(const std::vector<std::string>& options) {
        std::vector<std::string> words{FARROWICK_BOARD_BINARY};
        words.insert(words.end(), options.begin(), options.end());
        return words;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
};
