// First-in first-out queues of message buffers between threads.
// Any thread: each queue has its own mutex; its count is read without it.
#include "base/message_queue.h"

// The zeroed allocation starts the queue empty: no head, no tail, count 0.
message_queue *queue_create(void) {
  message_queue *queue = static_cast<message_queue *>(SDL_calloc(1, sizeof(message_queue)));
  if (!queue) return NULL;
  queue->mutex = SDL_CreateMutex();
  if (!queue->mutex) {
    SDL_free(queue);
    return NULL;
  }
  return queue;
}

// Buffers still queued go back to the pool, each unlinked first so the pool's own list is not
// chained to the rest of the queue.
void queue_destroy(message_queue *queue) {
  if (!queue) return;
  message_buffer *buffer = queue->head;
  while (buffer) {
    message_buffer *next = buffer->next;
    buffer->next = NULL;
    buffer_release(buffer);
    buffer = next;
  }
  SDL_DestroyMutex(queue->mutex);
  SDL_free(queue);
}

// Appends at the tail; a NULL queue or buffer is ignored. The count changes under the mutex but
// atomically, so queue_count can read it without locking.
void queue_push(message_queue *queue, message_buffer *buffer) {
  if (!queue || !buffer) return;
  buffer->next = NULL;
  SDL_LockMutex(queue->mutex);
  if (queue->tail) {
    queue->tail->next = buffer;
  } else {
    queue->head = buffer;
  }
  queue->tail = buffer;
  SDL_AtomicAdd(&queue->count, 1);
  SDL_UnlockMutex(queue->mutex);
}

message_buffer *queue_pop(message_queue *queue) {
  if (!queue) return NULL;
  SDL_LockMutex(queue->mutex);
  message_buffer *buffer = queue->head;
  if (buffer) {
    queue->head = buffer->next;
    // Emptying the queue also clears tail, so the next push sets head again.
    if (!queue->head) queue->tail = NULL;
    SDL_AtomicAdd(&queue->count, -1);
  }
  SDL_UnlockMutex(queue->mutex);
  // The link is cleared outside the lock, since the buffer now belongs to the caller alone.
  if (buffer) buffer->next = NULL;
  return buffer;
}

// The value can be outdated as soon as it is read, because other threads may push or pop.
int queue_count(message_queue *queue) {
  return queue ? SDL_AtomicGet(&queue->count) : 0;
}
