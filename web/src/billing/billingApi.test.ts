import { expect, it } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import { EMPTY_ANSWER } from '../bridge/serviceAnswer';
import { billingApi } from './billingApi';

// The process gives null for a success without a body (a delete answered 204).
it('an answer without a body is a done delete, and an error where the caller reads the answer', async () => {
  installFakeBridge({ billing_request: () => null });
  const api = billingApi('b-1');
  await expect(api.deleteRate('r1')).resolves.toBeNull();
  await expect(api.deleteTask('t1')).resolves.toBeNull();
  for (const read of [api.settings(), api.rates(), api.tasks(), api.taskDetail('t1')]) await expect(read).rejects.toBe(EMPTY_ANSWER);
});
