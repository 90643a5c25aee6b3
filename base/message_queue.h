// First-in first-out queues of message buffers, one mutex each.
#pragma once
#include "base/message_buffer.h"

struct message_queue {
  SDL_mutex *mutex;
  message_buffer *head;
  message_buffer *tail;
  SDL_atomic_t count;
};

message_queue *queue_create(void);
void queue_destroy(message_queue *queue);
void queue_push(message_queue *queue, message_buffer *buffer);
message_buffer *queue_pop(message_queue *queue);
int queue_count(message_queue *queue);
