import { failureText, workApi } from '../workApi';
import { addRejected, readQueue, removeFromQueue } from './storage';

// Uploads the queue one entry at a time, oldest first, while `live` holds. A permanent refusal
// sets the entry aside; any other failure ends the flush with the entry still first in line.
// Answers how many entries the service took.
export async function flushQueue(
  keys: { queue: string; rejected: string },
  query: { business_id: string; expected_user_id: string },
  live: () => boolean,
  changed: () => void,
): Promise<number> {
  let uploaded = 0;
  for (;;) {
    if (!live()) return uploaded;
    const entry = readQueue(keys.queue)[0];
    if (!entry) return uploaded;
    try {
      await workApi(query.business_id, 'POST', 'entries', { query, body: entry });
      uploaded += 1;
    } catch (failure) {
      const error = failureText(failure);
      if (!error.startsWith('rejected: ')) return uploaded;
      addRejected(keys.rejected, { entry, error });
    }
    removeFromQueue(keys.queue, entry.client_uuid);
    changed();
  }
}
