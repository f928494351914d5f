/*
 * A GStreamer task pool that starts a new GThread for each pushed task, and the bus hook that sets
 * it on tasks as they are announced. Push wraps the function and its data in a heap Job that the
 * new thread copies and frees before running it; the returned GThread is the handle GStreamer
 * later hands to join or dispose_handle. The pool is made once, on first use, and set on a task at
 * its CREATE stream status, before the task starts its thread.
 */
#include "platform/taskthreads.h"

#include <gst/gst.h>

namespace {

struct Job {
    GstTaskPoolFunction function;
    gpointer data;
};

gpointer runJob(gpointer data) {
    // Copied before the delete so the fields stay usable once the heap Job is freed; from here on
    // the thread owns the Job.
    const Job job = *static_cast<Job*>(data);
    delete static_cast<Job*>(data);
    job.function(job.data);
    return nullptr;
}

} // namespace

G_BEGIN_DECLS
#define KESTRUNE_TYPE_THREAD_PER_TASK_POOL (kestrune_thread_per_task_pool_get_type())
G_DECLARE_FINAL_TYPE(KestruneThreadPerTaskPool, kestrune_thread_per_task_pool, KESTRUNE,
                     THREAD_PER_TASK_POOL, GstTaskPool)
G_END_DECLS

struct _KestruneThreadPerTaskPool {
    GstTaskPool parent;
};

G_DEFINE_TYPE(KestruneThreadPerTaskPool, kestrune_thread_per_task_pool, GST_TYPE_TASK_POOL)

static void threadPoolPrepare(GstTaskPool*, GError**) {}
static void threadPoolCleanup(GstTaskPool*) {}

static gpointer threadPoolPush(GstTaskPool*, GstTaskPoolFunction function, gpointer data,
                               GError** error) {
    auto* job = new Job{function, data};
    GThread* thread = g_thread_try_new("kestrune-task", runJob, job, error);
    // No thread will free the job then, so it is freed here; the null handle, with error set by
    // g_thread_try_new, reports the failure to GStreamer.
    if (!thread)
        delete job;
    return thread;
}

static void threadPoolJoin(GstTaskPool*, gpointer id) {
    if (id)
        g_thread_join(static_cast<GThread*>(id));
}

// A task let go of without a join: its thread ends on its own.
static void threadPoolDisposeHandle(GstTaskPool*, gpointer id) {
    if (id)
        g_thread_unref(static_cast<GThread*>(id));
}

static void kestrune_thread_per_task_pool_class_init(KestruneThreadPerTaskPoolClass* klass) {
    GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = threadPoolPrepare;
    pool->cleanup = threadPoolCleanup;
    pool->push = threadPoolPush;
    pool->join = threadPoolJoin;
    pool->dispose_handle = threadPoolDisposeHandle;
}

static void kestrune_thread_per_task_pool_init(KestruneThreadPerTaskPool*) {}

namespace {

GstTaskPool* threadPerTaskPool() {
    // One for the process, never released: tasks of pipelines closed late may still use it.
    static GstTaskPool* const pool = [] {
        auto* made = GST_TASK_POOL(g_object_new(KESTRUNE_TYPE_THREAD_PER_TASK_POOL, nullptr));
        gst_object_ref_sink(made);
        return made;
    }();
    return pool;
}

} // namespace

void GiveTaskThreadOfItsOwn(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS)
        return;
    GstStreamStatusType type;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    const GValue* object = gst_message_get_stream_status_object(message);
    if (type == GST_STREAM_STATUS_TYPE_CREATE && object && G_VALUE_HOLDS(object, GST_TYPE_TASK))
        gst_task_set_pool(GST_TASK(g_value_get_object(object)), threadPerTaskPool());
}
