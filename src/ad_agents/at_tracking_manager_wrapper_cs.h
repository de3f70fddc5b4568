#pragma once

// The tracking-authorisation request, which only an iOS device can make; here it only logs.
// Any thread.

namespace ZaraDuz::Wrapper::ATTrackingManagerWrapperCS {

void RequestIDFA();

}  // namespace ZaraDuz::Wrapper::ATTrackingManagerWrapperCS
