#pragma once
// The place where a lower layer finds the implementation of an interface that a higher layer
// provides (the main window's canvas for the document objects, the progress window, ...).
//
// A seat always answers: the installed implementation, or its default while none is installed
// (a default that does nothing, or one that reports the missing owner). The owner installs itself
// when it loads and withdraws when it unloads; tests install a double through ScopedInstall,
// which puts back what was installed before when it goes out of scope. A seat owns nothing: the
// installer keeps what it installs alive for as long as it is installed.
//
//     // The interface's header:
//     core::Seat<MainCanvas>& MainCanvasSeat();
//     inline MainCanvas& Canvas() { return *MainCanvasSeat(); }
//     // Its source file, with the default:
//     core::Seat<MainCanvas>& MainCanvasSeat() { return core::SeatOf<MainCanvas, NoMainCanvas>(); }
//     // The owner:      MainCanvasSeat().Install(this);  ...  MainCanvasSeat().Withdraw(this);
//     // A test:         RecordingCanvas canvas;
//     //                 core::ScopedInstall<MainCanvas> installed(MainCanvasSeat(), canvas);

#include <utility>

namespace core {

template <class Interface>
class Seat {
public:
    explicit Seat(Interface& fallback) noexcept : m_fallback(&fallback) {}
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // The installed implementation, or the default while none is installed.
    Interface& operator*() const noexcept { return m_installed ? *m_installed : *m_fallback; }
    Interface* operator->() const noexcept { return &**this; }
    // True while an implementation is installed.
    bool Installed() const noexcept { return m_installed != nullptr; }
    // True while this very implementation is installed.
    bool Holds(const Interface* impl) const noexcept { return impl && m_installed == impl; }

    // Installs the implementation (null puts the default back).
    void Install(Interface* impl) noexcept { m_installed = impl; }
    // Puts the default back if this implementation is the one installed; another one stays.
    void Withdraw(const Interface* impl) noexcept {
        if (Holds(impl)) m_installed = nullptr;
    }
    // Installs the implementation and returns the one installed before (null: the default).
    Interface* Exchange(Interface* impl) noexcept { return std::exchange(m_installed, impl); }

private:
    Interface* m_fallback;
    Interface* m_installed = nullptr;
};

// The one seat of an interface, with a Default made on first use as its default. Where one
// interface has several seats, a Tag type of each seat's own tells them apart. Call it from the
// one source file that defines the seat's accessor, so that the seat has a single definition.
template <class Interface, class Default = Interface, class Tag = void>
Seat<Interface>& SeatOf() {
    static Default fallback;
    static Seat<Interface> seat(fallback);
    return seat;
}

// Installs an implementation in a seat for its own lifetime and then puts back whatever was
// installed before (another implementation, or the default).
template <class Interface>
class [[nodiscard]] ScopedInstall {
public:
    ScopedInstall(Seat<Interface>& seat, Interface& impl) noexcept
        : m_seat(seat), m_previous(seat.Exchange(&impl)) {}
    ~ScopedInstall() { m_seat.Exchange(m_previous); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    Seat<Interface>& m_seat;
    Interface* m_previous;
};

}  // namespace core
