#pragma once
// The browser's HttpClient (HttpClientWeb.cpp) leaves finished fetches in the
// page; the host's loop hands them to their clients, between frames, here.
namespace nm {

void collectFinishedFetches();

}  // namespace nm
