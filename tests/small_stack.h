// Runs a function on a thread of its own with a stack of a given size, as a
// host that synthesises on small-stack threads does, and waits for it. A
// stack overflow on that thread ends the whole test binary.
#pragma once

#include <cstddef>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace brisela::test {

inline constexpr std::size_t kSmallStackBytes = 64 * 1024;

// False when the thread could not be started.
inline bool run_on_small_stack(const std::function<void()>& fn, std::size_t stack_bytes = kSmallStackBytes) {
#ifdef _WIN32
    auto start = [](void* p) WINAPI -> DWORD {  // a thread routine: stdcall on 32-bit x86
        (*static_cast<const std::function<void()>*>(p))();
        return 0;
    };
    HANDLE t = CreateThread(nullptr, stack_bytes, start, const_cast<std::function<void()>*>(&fn),
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!t) return false;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return true;
#else
    auto start = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t t;
    const bool started = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                         pthread_create(&t, &attr, start, const_cast<std::function<void()>*>(&fn)) == 0;
    pthread_attr_destroy(&attr);
    if (started) pthread_join(t, nullptr);
    return started;
#endif
}

}  // namespace brisela::test
