// Reordering the list: the Move dialog's move and the move to the head.
// The save files follow by renames that never replace, from the first
// changed position on, so their numbers ascend in the new order.
#include <algorithm>
#include <memory>
#include <vector>

#include "spooler/reservations/queue_internal.h"

namespace {

bool selected(const QueueJob* job) { return job->nodes.front().selected != 0; }

// Puts `order` (the same jobs) in place and renumbers the jobs from the
// first position that changed.
void reorder(const std::vector<QueueJob*>& order) {
  auto& jobs = Queue_Jobs();
  size_t first_changed = 0;
  while (first_changed < jobs.size() && jobs[first_changed].get() == order[first_changed]) ++first_changed;
  if (first_changed == jobs.size()) return;
  for (auto& job : jobs) (void)job.release();
  jobs.clear();
  for (QueueJob* job : order) jobs.emplace_back(job);
  for (size_t i = first_changed; i < jobs.size(); ++i) Queue_Renumber(*jobs[i]);
}

}  // namespace

int VekQueue_MoveSelected(int destination_line) {
  auto& jobs = Queue_Jobs();
  std::vector<QueueJob*> picked, rest;
  for (auto& job : jobs) (selected(job.get()) ? picked : rest).push_back(job.get());
  if (picked.empty() || rest.empty()) return 0;
  // Behind the job at d - s of the rest (0 its head), behind the head when
  // d - s is 0 or less, at the end when beyond it.
  long at = static_cast<long>(destination_line) - static_cast<long>(picked.size());
  if (at < 0) at = 0;
  const size_t insert = std::min(static_cast<size_t>(at) + 1, rest.size());
  std::vector<QueueJob*> order(rest.begin(), rest.begin() + insert);
  order.insert(order.end(), picked.begin(), picked.end());
  order.insert(order.end(), rest.begin() + insert, rest.end());
  reorder(order);
  return 1;
}

int SheetListTop(HWND /*dialog*/) {
  auto& jobs = Queue_Jobs();
  if (jobs.empty()) return 0;
  std::vector<QueueJob*> order{jobs.front().get()};
  for (size_t i = 1; i < jobs.size(); ++i)
    if (selected(jobs[i].get())) order.push_back(jobs[i].get());
  for (size_t i = 1; i < jobs.size(); ++i)
    if (!selected(jobs[i].get())) order.push_back(jobs[i].get());
  reorder(order);
  return 1;
}
