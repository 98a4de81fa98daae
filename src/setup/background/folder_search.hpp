#pragma once
// The folder search off the main thread: a tree of linked folders with thousands of packages takes seconds to read,
// and the window keeps drawing meanwhile. The worker only reads; its result is handed over like a picker's and applied
// on the main thread, where a choice the user changed while it ran stays as the user set it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "setup/choices/discovery.hpp"
#include "setup/choices/settings.hpp"

struct SearchRequest {
    std::vector<std::string> folders; // searched in turn, each from what the one before found
    FileChoices before;               // the choices when it was asked for
    KeysPlaces places;
};

// What a search does with a request; tests hold it with their own.
using SearchWork = std::function<FileChoices(const SearchRequest&, const SearchSignals&)>;

FileChoices search_folders(const SearchRequest& request, const SearchSignals& signals);

// Shared by the record and its worker, which a search blocked in a read at exit leaves running: it never reaches into
// the record, and its work (with whatever that holds) is its own.
struct SearchShared {
    SearchWork work;
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> packages_read{0};
    SearchRequest request;  // the worker's alone until done
    FileChoices found;      // written by the worker before done
    std::string other_form; // likewise: the first dump it passed over for its form (a cartridge image)
};

struct FolderSearch {
    SearchWork work = search_folders; // given to each search begun
    std::thread worker;
    std::shared_ptr<SearchShared> shared; // of the running or last search
    std::string other_form;               // of the last search whose result was taken
    std::optional<SearchRequest> queued;  // asked for while another ran: starts once that one has stopped

    FolderSearch() = default;
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    ~FolderSearch(); // end_search
};

// Starts a search; one that is running is stopped and this one starts when it has.
void begin_search(FolderSearch& search, SearchRequest request);

// A search is running or waiting to start.
bool search_running(const FolderSearch& search);

// The finished search's choices merged into now, once; a stopped search gives nothing and lets the queued one start
// (from now). A choice that differs from what it was when the search began keeps its value from now. other_form then
// holds what that search passed over.
std::optional<FileChoices> take_search_result(FolderSearch& search, const FileChoices& now);

// Waits for the running search and gives its result as take_search_result would (tools and tests; never per frame).
std::optional<FileChoices> wait_for_search(FolderSearch& search, const FileChoices& now);

// The packages the running (or last) search has read so far.
uint32_t search_packages_read(const FolderSearch& search);

// Stops a running search without waiting for a read: one that has ended, or not begun (it sees the stop first thing),
// is joined, one in the middle of its work is left to the process's end. Nothing is applied.
void end_search(FolderSearch& search);
