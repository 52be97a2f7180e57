import { failureText, workApi } from '../workApi';
import { addRejected, readQueue, removeFromQueue } from './storage';

// Uploads the queue one entry at a time, oldest first, while `live` holds. A permanent refusal
// sets the entry aside; any other failure ends the flush with the entry still first in line.
export async function flushQueue(
  keys: { queue: string; rejected: string },
  query: Record<string, string>,
  live: () => boolean,
  changed: () => void,
): Promise<void> {
  for (;;) {
    if (!live()) return;
    const entry = readQueue(keys.queue)[0];
    if (!entry) return;
    try {
      await workApi('POST', 'entries', { query, body: entry });
    } catch (failure) {
      const error = failureText(failure);
      if (!error.startsWith('rejected: ')) return;
      addRejected(keys.rejected, { entry, error });
    }
    removeFromQueue(keys.queue, entry.client_uuid);
    changed();
  }
}
