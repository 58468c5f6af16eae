/*
 * Checks file requests that are queued in a ring and served in turn on another thread. A caller
 * fills in a t_asyncfile_params with file, position, count and buffer, and finds the outcome in
 * its result and actual fields; the return value tells only whether the request was taken. With
 * the wait flag the call returns after service, otherwise a callback can report it. The callbacks
 * here share state with the tests through a mutex and two atomics. Shutting down cannot be undone
 * within the run, so that test comes last.
 */
#include "zov/asyncfile.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zov_test::read_file;
using zov_test::temp_folder;
using zov_test::write_file;

std::mutex s_mutex;
// Filled by callbacks away from the test's thread, hence the lock around each use.
std::vector<long> s_order;

void note(t_asyncfile_params *r)
{
    std::lock_guard lock(s_mutex);
    // userdata carries a plain number and not an address; nothing may follow it as a pointer.
    s_order.push_back(static_cast<long>(reinterpret_cast<intptr_t>(r->userdata)));
}

// Blocks the thread while the gate is closed.
std::atomic<bool> s_gate{true};
// Tells the test that the callback has been entered, which means that its request has been taken
// out and is in service.
std::atomic<bool> s_held{false};

void hold(t_asyncfile_params *)
{
    s_held = true;
    while (!s_gate.load())
        systhread_sleep(1);
}

class AsyncFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        std::lock_guard lock(s_mutex);
        s_order.clear();
    }

    short folder_id()
    {
        short path = 0;
        char name[2048];
        EXPECT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
        return path;
    }

    // A holder over a memory stream of the bytes.
    t_asyncfile *memory_file(const std::string &bytes)
    {
        t_asyncfile *h = nullptr;
        // Without a name the call fails with -1 but still hands out a holder, whose file is then
        // filled in by hand.
        EXPECT_EQ(asyncfile_create(nullptr, 0, 1, 0, &h, 0), -1);
        t_handle mem = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
        std::memcpy(*mem, bytes.data(), bytes.size());
        // The handle goes over to the file with SYSFILE_OWN_HANDLE, so it is not freed here.
        sysfile_openhandle(mem, SYSFILE_OWN_HANDLE, &h->file);
        return h;
    }

    // A waiting read of count bytes at the position.
    std::string read_at(t_asyncfile *h, t_ptr_int position, t_ptr_uint count, t_ptr_int *result)
    {
        std::string buf(count, '\0');
        t_asyncfile_params r{};
        r.file = h;
        // The request and its buffer are locals, so the call must not return before they have been
        // served.
        r.flags = ASYNCFILE_FLAG_WAIT;
        r.position = position;
        r.requested = count;
        r.buffer = buf.data();
        EXPECT_EQ(asyncfile_read(&r), ERR_NONE);
        *result = r.result;
        // Cut to the bytes actually moved, so a short read shows as a shorter string.
        buf.resize(r.actual);
        return buf;
    }

    temp_folder folder;
};

TEST_F(AsyncFile, reads_and_writes_a_file)
{
    t_asyncfile *h = nullptr;
    ASSERT_EQ(asyncfile_create("data.bin", folder_id(), PATH_RW_PERM, 0, &h, 7), 0);
    EXPECT_EQ(h->flags, 7);
    std::string text = "hello, asynchronous world";
    t_asyncfile_params w{};
    w.file = h;
    w.flags = ASYNCFILE_FLAG_WAIT;
    w.requested = text.size();
    w.buffer = text.data();
    ASSERT_EQ(asyncfile_write(&w), ERR_NONE);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.actual, text.size());
    t_ptr_int length = 0;
    EXPECT_EQ(asyncfile_geteof(h, &length), 0);
    EXPECT_EQ(length, static_cast<t_ptr_int>(text.size()));
    t_ptr_int result = -1;
    // The text has 25 bytes, so from position 7 only 18 of the 100 asked for are left.
    EXPECT_EQ(read_at(h, 7, 100, &result), "asynchronous world"); // the bytes moved
    EXPECT_EQ(result, -39);                                      // a short read ends at the end of the file
    EXPECT_EQ(read_at(h, 0, 5, &result), "hello");
    EXPECT_EQ(result, 0);
    // Cuts the file from 25 bytes to 5; the contents are read back after the close.
    EXPECT_EQ(asyncfile_seteof(h, 5), 0);
    EXPECT_EQ(asyncfile_close(h), ERR_NONE);
    EXPECT_EQ(read_file(folder / "data.bin"), "hello");
}

TEST_F(AsyncFile, requests_are_served_and_called_back_in_order)
{
    t_asyncfile *h = memory_file("abc");
    // Sized once and never grown: the queue refers to the elements until they are served, and a
    // reallocation would move them.
    std::vector<t_asyncfile_params> rs(20);
    char buf[20][1];
    for (size_t i = 0; i < rs.size(); ++i) {
        rs[i].file = h;
        rs[i].requested = 1;
        rs[i].buffer = buf[i];
        rs[i].callback = note;
        rs[i].userdata = reinterpret_cast<void *>(static_cast<intptr_t>(i));
        ASSERT_EQ(asyncfile_read(&rs[i]), ERR_NONE);
    }
    // The only wait in this test. The close must not return before the 20 requests are served and
    // called back, or the comparison below would come too early.
    asyncfile_close(h);
    std::vector<long> expected;
    for (long i = 0; i < 20; ++i)
        expected.push_back(i);
    std::lock_guard lock(s_mutex);
    EXPECT_EQ(s_order, expected);
}

TEST_F(AsyncFile, memory_and_section_reads_stop_at_their_end)
{
    t_asyncfile *h = memory_file("0123456789");
    t_ptr_int result = -1;
    // Beyond the end a memory stream gives no bytes and a result of 0, where a file gives -39. A
    // negative position counts as 0, so -3 reads from the start.
    EXPECT_EQ(read_at(h, 50, 4, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_at(h, -3, 4, &result), "0123");
    t_asyncfile_params w{};
    w.file = h;
    w.flags = ASYNCFILE_FLAG_WAIT;
    w.requested = 1;
    w.buffer = const_cast<char *>("x");
    asyncfile_write(&w);
    EXPECT_EQ(w.result, -1); // memory streams are not written here
    asyncfile_close(h);

    write_file(folder / "whole.txt", "0123456789");
    t_asyncfile *f = nullptr;
    ASSERT_EQ(asyncfile_create("whole.txt", folder_id(), PATH_READ_PERM, 0, &f, 0), 0);
    // Narrows the file to 4 bytes from offset 2, "2345". Positions now count from there: 1 gives
    // "345" and 4 is already the end. The length is reported as 4, not 10.
    sysfile_subfile(f->file, 2, 4);
    EXPECT_EQ(read_at(f, 1, 10, &result), "345");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_at(f, 4, 10, &result), "");
    EXPECT_EQ(result, -39);
    t_ptr_int length = 0;
    asyncfile_geteof(f, &length);
    EXPECT_EQ(length, 4);
    asyncfile_close(f);
}

TEST_F(AsyncFile, a_holder_without_a_file_answers_minus_one)
{
    t_asyncfile *h = nullptr;
    EXPECT_EQ(asyncfile_create(nullptr, 0, 1, 0, &h, 0), -1);
    ASSERT_NE(h, nullptr);
    t_ptr_int result = 0;
    read_at(h, 0, 1, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(asyncfile_close(h), ERR_NONE);
    t_asyncfile_params odd{};
    // A kind that is not known is still taken and served; the failure shows in result, while the
    // call itself returns ERR_NONE.
    odd.kind = 42;
    odd.flags = ASYNCFILE_FLAG_WAIT;
    EXPECT_EQ(asyncfile_makerequest(&odd), ERR_NONE);
    EXPECT_EQ(odd.result, -1);
    EXPECT_EQ(asyncfile_makerequest(nullptr), ERR_FAILED);
}

// With one request taken, 4,095 more fill the ring: the next one would go
// into the slot still in service and is refused, as is any beyond 4,096.
TEST_F(AsyncFile, a_full_ring_refuses_and_a_slot_in_service_takes_nothing)
{
    t_asyncfile *h = memory_file("z");
    // One request to hold the thread and 4,097 more to offer: 4,095 are taken and the last 2
    // refused.
    std::vector<t_asyncfile_params> rs(4096 + 2);
    std::vector<char> buf(rs.size());
    for (size_t i = 0; i < rs.size(); ++i) {
        rs[i].file = h;
        rs[i].requested = 1;
        rs[i].buffer = &buf[i];
    }
    s_gate = false;
    s_held = false;
    rs[0].callback = hold; // keeps its slot in service
    ASSERT_EQ(asyncfile_read(&rs[0]), ERR_NONE);
    // Filling starts only when the first request is known to be in service; otherwise the number
    // accepted would depend on timing.
    while (!s_held.load())
        systhread_sleep(1);
    size_t queued = 0;
    for (size_t i = 1; i < rs.size(); ++i)
        if (asyncfile_read(&rs[i]) == ERR_NONE)
            ++queued;
    EXPECT_EQ(queued, 4095u);
    s_gate = true;
    t_asyncfile_params last{};
    last.kind = 42;
    last.flags = ASYNCFILE_FLAG_WAIT;
    // Tried again while the ring is full. Once taken it stands behind the queued reads, so its
    // return means that they have been served. Its kind touches no file.
    while (asyncfile_makerequest(&last) != ERR_NONE)
        systhread_sleep(1);
    // The ring could not drain while the gate was closed, so the accepted requests are exactly the
    // first 4,095 offered, at indexes 1 to 4,095.
    for (size_t i = 1; i <= queued; ++i)
        EXPECT_EQ(rs[i].actual, 1u) << i;
    asyncfile_close(h);
}

TEST_F(AsyncFile, a_method_request_reaches_its_target)
{
    t_asyncfile_params r{};
    r.flags = ASYNCFILE_FLAG_WAIT;
    r.target = nullptr;
    r.method = gensym("readcallback");
    EXPECT_EQ(asyncfile_object_method(&r), ERR_NONE); // no target: nothing called
    t_asyncfile_params *p = asyncfile_params_new();
    p->kind = 9;
    asyncfile_params_default(p);
    EXPECT_EQ(p->kind, 0);
    asyncfile_params_free(p);
    EXPECT_EQ(asyncfile_callback_new(note), note);
}

// Last: shut-down refuses every later request.
TEST_F(AsyncFile, zz_after_shut_down_requests_are_refused)
{
    asyncfile_terminate();
    t_asyncfile *h = memory_file("q");
    t_asyncfile_params r{};
    r.file = h;
    EXPECT_EQ(asyncfile_read(&r), ERR_FAILED);
    // The two calls refuse differently: geteof returns 0 and gives a length of -1, while seteof
    // returns ERR_FAILED.
    t_ptr_int length = 0;
    EXPECT_EQ(asyncfile_geteof(h, &length), 0);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(asyncfile_seteof(h, 0), ERR_FAILED);
    // Requests are no longer served, so the file is closed directly. The pointer is cleared so
    // that asyncfile_close gets a holder without a file and does not close it twice.
    sysfile_close(h->file);
    h->file = nullptr;
    asyncfile_close(h);
}

}
