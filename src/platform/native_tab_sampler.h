#pragma once
// Whether this platform can read the URL of the front Chrome tab. The Linux build has no such
// sampler, so a workspace that requires browser URLs cannot be served here, whatever Chrome's state.
namespace platform {

inline constexpr bool kNativeTabSampler = false;

}  // namespace platform
