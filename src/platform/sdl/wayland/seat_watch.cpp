// seat_watch.cpp -- the Wayland seats' pointers, on a registry of the program's own beside SDL's.
#include "platform/sdl/seat_watch.h"
#include "platform/sdl/window_info.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
namespace {

// SDL loaded the client library itself; its calls are taken from the loaded one, which adds no
// dependency of ours. The few requests are made as the protocol's generated code makes them.
struct Client {
  void* (*marshalConstructor)(void* proxy, uint32_t opcode, const void* interface, ...) = nullptr;
  void* (*marshalVersioned)(void* proxy, uint32_t opcode, const void* interface, uint32_t version, ...) = nullptr;
  int (*addListener)(void* proxy, void (**listener)(void), void* data) = nullptr;
  const void* registryInterface = nullptr;
  const void* seatInterface = nullptr;

  bool Load() {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return false;
    marshalConstructor = reinterpret_cast<decltype(marshalConstructor)>(dlsym(library, "wl_proxy_marshal_constructor"));
    marshalVersioned =
        reinterpret_cast<decltype(marshalVersioned)>(dlsym(library, "wl_proxy_marshal_constructor_versioned"));
    addListener = reinterpret_cast<decltype(addListener)>(dlsym(library, "wl_proxy_add_listener"));
    registryInterface = dlsym(library, "wl_registry_interface");
    seatInterface = dlsym(library, "wl_seat_interface");
    return marshalConstructor && marshalVersioned && addListener && registryInterface && seatInterface;
  }
};

Client client;

constexpr uint32_t kGetRegistry = 1;  // wl_display.get_registry
constexpr uint32_t kBind = 0;         // wl_registry.bind
constexpr uint32_t kPointer = 1;      // WL_SEAT_CAPABILITY_POINTER
constexpr uint32_t kSeatVersion = 1;  // capabilities is all we read

void OnCapabilities(void* data, void* seat, uint32_t capabilities) {
  static_cast<WaylandSeatWatch*>(data)->Capabilities(seat, capabilities);
}
void OnName(void*, void*, const char*) {}
struct SeatListener {
  void (*capabilities)(void*, void*, uint32_t) = OnCapabilities;
  void (*name)(void*, void*, const char*) = OnName;
} seatListener;

void OnGlobal(void* data, void* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") != 0) return;
  void* seat = client.marshalVersioned(registry, kBind, client.seatInterface, kSeatVersion, name, "wl_seat",
                                       kSeatVersion, nullptr);
  if (seat) client.addListener(seat, reinterpret_cast<void (**)(void)>(&seatListener), data);
}
void OnGlobalRemove(void*, void*, uint32_t) {}
struct RegistryListener {
  void (*global)(void*, void*, uint32_t, const char*, uint32_t) = OnGlobal;
  void (*globalRemove)(void*, void*, uint32_t) = OnGlobalRemove;
} registryListener;

}  // namespace
#endif

void WaylandSeatWatch::Watch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (watching_) return;  // once a connection: the seats are the same for a later window
  SDL_SysWMinfo info;
  if (!WindowInfoOn(window, SDL_SYSWM_WAYLAND, info) || !client.Load()) return;
  void* registry = client.marshalConstructor(info.info.wl.display, kGetRegistry, client.registryInterface, nullptr);
  if (!registry) return;
  client.addListener(registry, reinterpret_cast<void (**)(void)>(&registryListener), this);
  watching_ = true;
#else
  (void)window;
#endif
}

bool WaylandSeatWatch::TakePointerCame() { return std::exchange(pointerCame_, false); }

void WaylandSeatWatch::Capabilities(void* seat, unsigned capabilities) {
  int i = 0;
  while (i < kSeats && seats_[i] && seats_[i] != seat) ++i;
  if (i == kSeats) return;  // more seats than any desktop has: the first ones decide
  seats_[i] = seat;
  const bool has = (capabilities & kPointer) != 0;
  if (has && !hadPointer_[i] && known_[i]) pointerCame_ = true;
  hadPointer_[i] = has;
  known_[i] = true;
}
