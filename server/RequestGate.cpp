#include "RequestGate.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// What a refused client may still send before the connection is closed: the
// rest of a body in flight, read and dropped so that closing does not reset
// the connection before the refusal has been read.
constexpr auto DrainTime = std::chrono::seconds(1);
constexpr std::size_t DrainBytes = 1024 * 1024;

std::string AddressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    }
    return text;
}

} // namespace

std::string RefusalAnswer(const TRefusal& refusal)
{
    return "HTTP/1.1 " + std::to_string(refusal.Status) + " " + refusal.Reason +
           "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff"
           "\r\nCache-Control: no-cache\r\nContent-Length: " +
           std::to_string(refusal.Text.size()) + "\r\n\r\n" + refusal.Text;
}

struct TRequestGate::TImpl {
    // One client connection and the library's socket pair for it.
    struct TLink;
    struct TEnd {
        TLink* Link;
        bool Inner; // the gate's end of the pair, else the client's socket
    };
    struct TLink {
        explicit TLink(const TScreenLimits& limits) : Screen(limits), ClientEnd{this, false}, InnerEnd{this, true} {}
        int Client = -1;
        int Inner = -1;
        std::string Address;
        TRequestScreen Screen;
        std::string ToInner;  // passed by the screen, not yet taken by the library
        std::string ToClient; // the library's answer, not yet taken by the client
        bool InnerClosed = false;  // the library has closed its end
        bool Ending = false;       // nothing more is read from the client
        bool InnerShut = false;    // the library has been told so
        bool Draining = false;     // the gate has said all; the client's rest is dropped
        std::size_t Drained = 0;
        // The library's answers, followed far enough to know when each ends,
        // so that a refusal comes right after the answers before it.
        std::deque<bool> Asked; // per request let through: whether it asked for HEAD
        std::size_t Passed = 0;
        std::size_t Answered = 0;
        std::string AnswerHead;
        std::size_t AnswerLeft = 0;
        bool RefusalSent = false;
        TClock::time_point DrainUntil;
        TEnd ClientEnd;
        TEnd InnerEnd;
    };

    TImpl(const TScreenLimits& bounds, unsigned most, unsigned mostFromOne, TAdd adding, TReport reporting)
        : limits(bounds), ceiling(most), perAddress(mostFromOne), add(std::move(adding)), report(std::move(reporting))
    {
    }

    void Run();
    void Accept();
    void Watch(int fd, void* data, std::uint32_t events, bool modify);
    void Update(TLink& link);
    void FromClient(TLink& link);
    void FromInner(TLink& link);
    void Flush(TLink& link);
    void FollowAnswers(TLink& link, std::string_view bytes);
    void SendRefusal(TLink& link);
    void Close(TLink& link);

    TScreenLimits limits;
    unsigned ceiling;
    unsigned perAddress;
    // Counted here rather than left to the library: refusing a connection
    // handed to it from outside can leave its worker thread locked for good.
    std::unordered_map<std::string, unsigned> fromAddress;
    TAdd add;
    TReport report;
    int listening = -1;
    int poller = -1;
    int wake = -1;
    bool listeningWatched = false;
    TClock::time_point pausedUntil;
    std::unordered_set<TLink*> links;
    std::unordered_set<TLink*> draining;
    std::vector<TLink*> closed; // freed once the events of this round are handled
    std::thread thread;
};

void TRequestGate::TImpl::Watch(int fd, void* data, std::uint32_t events, bool modify)
{
    epoll_event event{};
    event.events = events;
    event.data.ptr = data;
    epoll_ctl(poller, modify ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
}

// Reads from a side only while the other side has taken what came before:
// a client that does not read its answers stops the library's writing, and
// a library that is busy stops the client's sending.
void TRequestGate::TImpl::Update(TLink& link)
{
    std::uint32_t client = 0;
    if (!link.ToClient.empty()) {
        client |= EPOLLOUT;
    }
    if (link.Draining || (!link.Ending && link.ToInner.empty())) {
        client |= EPOLLIN;
    }
    Watch(link.Client, &link.ClientEnd, client, true);
    if (!link.InnerClosed) {
        std::uint32_t inner = 0;
        if (!link.ToInner.empty()) {
            inner |= EPOLLOUT;
        }
        if (link.ToClient.empty()) {
            inner |= EPOLLIN;
        }
        Watch(link.Inner, &link.InnerEnd, inner, true);
    }
}

void TRequestGate::TImpl::Accept()
{
    while (links.size() < ceiling && TClock::now() >= pausedUntil) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int client = accept4(listening, reinterpret_cast<sockaddr*>(&address), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // No descriptor free: the queue waits a moment rather than
                // wake this thread again at once.
                pausedUntil = TClock::now() + std::chrono::milliseconds(100);
            }
            return;
        }
        const std::string from = AddressText(address);
        if (fromAddress[from] >= perAddress) {
            close(client);
            continue;
        }
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
            close(client);
            return;
        }
        // The library closes its end itself, also when it refuses it.
        if (!add(pair[1], reinterpret_cast<const sockaddr*>(&address), length)) {
            close(pair[0]);
            close(client);
            continue;
        }
        auto* link = new TLink(limits);
        link->Client = client;
        link->Inner = pair[0];
        link->Address = from;
        ++fromAddress[from];
        links.insert(link);
        Watch(client, &link->ClientEnd, EPOLLIN, false);
        Watch(link->Inner, &link->InnerEnd, EPOLLIN, false);
    }
}

void TRequestGate::TImpl::FromClient(TLink& link)
{
    char buffer[16384];
    const ssize_t got = recv(link.Client, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (link.Draining) {
        link.Drained += got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got <= 0 || link.Drained > DrainBytes) {
            Close(link);
        }
        return;
    }
    if (got < 0) {
        Close(link);
        return;
    }
    if (got == 0) {
        // The client has said all: the library hears the same, answers what
        // it has, and closes its end.
        link.Ending = true;
        Flush(link);
        return;
    }
    link.Screen.Take(std::string_view(buffer, static_cast<std::size_t>(got)), link.ToInner);
    for (const bool head : link.Screen.TakePassed()) {
        link.Asked.push_back(head);
        ++link.Passed;
    }
    if (link.Screen.Refusal() && !link.Ending) {
        // The refusal waits for the answers to the requests before it.
        link.Ending = true;
        report(link.Address, link.Screen, *link.Screen.Refusal());
        SendRefusal(link);
    }
    Flush(link);
}

void TRequestGate::TImpl::FromInner(TLink& link)
{
    char buffer[16384];
    const ssize_t got = recv(link.Inner, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (got > 0) {
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        link.ToClient.append(bytes);
        FollowAnswers(link, bytes);
    } else {
        link.InnerClosed = true;
        epoll_ctl(poller, EPOLL_CTL_DEL, link.Inner, nullptr);
        SendRefusal(link);
    }
    Flush(link);
}

void TRequestGate::TImpl::FollowAnswers(TLink& link, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (link.AnswerLeft > 0) {
            const std::size_t n = std::min(link.AnswerLeft, bytes.size());
            bytes.remove_prefix(n);
            link.AnswerLeft -= n;
            if (link.AnswerLeft == 0) {
                ++link.Answered;
            }
            continue;
        }
        const std::size_t from = link.AnswerHead.size() < 3 ? 0 : link.AnswerHead.size() - 3;
        link.AnswerHead.append(bytes);
        const std::size_t end = link.AnswerHead.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            return;
        }
        bytes = bytes.substr(bytes.size() - (link.AnswerHead.size() - end - 4));
        link.AnswerHead.resize(end + 4);
        // The library's answers always carry their length.
        const int status = std::atoi(link.AnswerHead.c_str() + std::min<std::size_t>(9, link.AnswerHead.size()));
        std::size_t length = 0;
        for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "}) {
            if (const auto at = link.AnswerHead.find(name); at != std::string::npos) {
                length = std::strtoull(link.AnswerHead.c_str() + at + std::strlen(name), nullptr, 10);
            }
        }
        std::string().swap(link.AnswerHead);
        if (status < 200) {
            continue; // "100 Continue": the answer proper follows
        }
        const bool head = !link.Asked.empty() && link.Asked.front();
        if (!link.Asked.empty()) {
            link.Asked.pop_front();
        }
        link.AnswerLeft = head || status == 204 || status == 304 ? 0 : length;
        if (link.AnswerLeft == 0) {
            ++link.Answered;
        }
    }
    SendRefusal(link);
}

// Writes the refusal once every request let through before it is answered;
// the library is then told nothing more comes and heard no more.
void TRequestGate::TImpl::SendRefusal(TLink& link)
{
    const auto& refusal = link.Screen.Refusal();
    if (!refusal || link.RefusalSent) {
        return;
    }
    const std::size_t before = link.Passed - (link.Screen.RefusedAfterHeader() ? 1 : 0);
    if (!link.InnerClosed && link.Answered < before) {
        return;
    }
    link.RefusalSent = true;
    link.ToClient += RefusalAnswer(*refusal);
    if (!link.InnerClosed) {
        shutdown(link.Inner, SHUT_RDWR);
        link.InnerClosed = true;
        epoll_ctl(poller, EPOLL_CTL_DEL, link.Inner, nullptr);
    }
}

void TRequestGate::TImpl::Flush(TLink& link)
{
    if (!link.InnerClosed && !link.ToInner.empty()) {
        const ssize_t sent = send(link.Inner, link.ToInner.data(), link.ToInner.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            link.ToInner.erase(0, static_cast<std::size_t>(sent));
        } else if (errno != EAGAIN && errno != EINTR) {
            link.ToInner.clear();
        }
        if (link.ToInner.empty()) {
            std::string().swap(link.ToInner);
        }
    }
    if (link.Ending && !link.InnerShut && !link.InnerClosed && link.ToInner.empty()) {
        // The library answers what it has been given, then closes its end;
        // a refusal follows that.
        shutdown(link.Inner, SHUT_WR);
        link.InnerShut = true;
    }
    if (link.InnerClosed) {
        link.ToInner.clear();
    }
    if (!link.ToClient.empty()) {
        const ssize_t sent = send(link.Client, link.ToClient.data(), link.ToClient.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            link.ToClient.erase(0, static_cast<std::size_t>(sent));
        } else if (errno != EAGAIN && errno != EINTR) {
            Close(link);
            return;
        }
        if (link.ToClient.empty()) {
            std::string().swap(link.ToClient);
        }
    }
    if (link.InnerClosed && link.ToClient.empty() && !link.Draining) {
        shutdown(link.Client, SHUT_WR);
        link.Draining = true;
        link.DrainUntil = TClock::now() + DrainTime;
        draining.insert(&link);
    }
    Update(link);
}

void TRequestGate::TImpl::Close(TLink& link)
{
    if (link.Client < 0) {
        return;
    }
    close(link.Client);
    link.Client = -1;
    close(link.Inner);
    draining.erase(&link);
    if (const auto count = fromAddress.find(link.Address); count != fromAddress.end() && --count->second == 0) {
        fromAddress.erase(count);
    }
    closed.push_back(&link);
}

void TRequestGate::TImpl::Run()
{
    std::vector<epoll_event> events(256);
    for (;;) {
        const int ready = epoll_wait(poller, events.data(), static_cast<int>(events.size()), 200);
        for (int i = 0; i < ready; ++i) {
            void* data = events[static_cast<std::size_t>(i)].data.ptr;
            const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (data == &wake) {
                return;
            }
            if (data == &listening) {
                Accept();
                continue;
            }
            auto& end = *static_cast<TEnd*>(data);
            TLink& link = *end.Link;
            if (link.Client < 0) {
                continue; // closed earlier in this round
            }
            if (end.Inner) {
                if ((what & EPOLLOUT) != 0) {
                    Flush(link);
                }
                if ((what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && link.Client >= 0 && !link.InnerClosed) {
                    FromInner(link);
                }
            } else {
                if ((what & EPOLLOUT) != 0) {
                    Flush(link);
                }
                if (link.Client >= 0 && (what & (EPOLLHUP | EPOLLERR)) != 0 && (what & EPOLLIN) == 0) {
                    Close(link);
                } else if (link.Client >= 0 && (what & EPOLLIN) != 0) {
                    FromClient(link);
                }
            }
        }
        const auto now = TClock::now();
        for (TLink* link : std::vector<TLink*>(draining.begin(), draining.end())) {
            if (now > link->DrainUntil) {
                Close(*link);
            }
        }
        for (TLink* link : closed) {
            links.erase(link);
            delete link;
        }
        closed.clear();
        // Connections are taken only while there is room for them; the rest
        // wait in the listening queue.
        const bool room = links.size() < ceiling && now >= pausedUntil;
        if (room != listeningWatched) {
            Watch(listening, &listening, room ? std::uint32_t{EPOLLIN} : std::uint32_t{0}, true);
            listeningWatched = room;
        }
    }
}

TRequestGate::TRequestGate(const TScreenLimits& limits, unsigned ceiling, unsigned perAddress, TAdd add,
                           TReport report)
    : impl(std::make_unique<TImpl>(limits, ceiling, perAddress, std::move(add), std::move(report)))
{
}

TRequestGate::~TRequestGate()
{
    Stop();
}

void TRequestGate::Start(int listenSocket)
{
    impl->listening = listenSocket;
    impl->poller = epoll_create1(EPOLL_CLOEXEC);
    impl->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->poller < 0 || impl->wake < 0) {
        throw std::runtime_error("cannot watch the connections");
    }
    const int flags = fcntl(listenSocket, F_GETFL);
    fcntl(listenSocket, F_SETFL, flags | O_NONBLOCK);
    impl->Watch(impl->wake, &impl->wake, EPOLLIN, false);
    impl->Watch(listenSocket, &impl->listening, EPOLLIN, false);
    impl->listeningWatched = true;
    impl->thread = std::thread([this] { impl->Run(); });
}

void TRequestGate::Stop()
{
    if (!impl->thread.joinable()) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(impl->wake, &one, sizeof one);
    impl->thread.join();
    for (TImpl::TLink* link : impl->links) {
        if (link->Client >= 0) {
            close(link->Client);
            close(link->Inner);
        }
        delete link;
    }
    impl->links.clear();
    close(impl->listening);
    close(impl->poller);
    close(impl->wake);
}
