import { beforeEach, describe, expect, it } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { EMPTY_ANSWER } from '../bridge/serviceAnswer';
import { invoicesApi } from './invoices/invoicesApi';
import { workApi } from './workApi';

let fake: FakeBridge;
beforeEach(() => {
  fake = installFakeBridge({ work_request: () => ({ ok: true }) });
});

describe('workApi', () => {
  it.each([
    [null, undefined, {}],
    ['', undefined, {}],
    ['b-1', undefined, { business_id: 'b-1' }],
    ['b-1', { expected_user_id: 'u-1' }, { business_id: 'b-1', expected_user_id: 'u-1' }],
    ['b-1', { business_id: '' }, { business_id: '' }],
    [null, { business_id: 'b-2' }, { business_id: 'b-2' }],
  ])('workspace %j with query %j asks with %j', async (businessId, query, sent) => {
    await workApi(businessId, 'GET', 'tasks/x', { query });
    expect(fake.calls).toEqual([
      { cmd: 'work_request', args: { method: 'GET', path: '/v1/work/tasks/x', query: sent, body: null } },
    ]);
  });
});

// The process gives null for a success without a body (a delete answered 204).
describe('an answer without a body', () => {
  it('is a done change, and an error where the caller reads the answer', async () => {
    fake.handlers.work_request = () => null;
    const api = invoicesApi('b-1');
    await expect(api.remove('i-1')).resolves.toBeNull();
    await expect(api.submit('i-1')).resolves.toBeNull();
    for (const read of [api.list(), api.get('i-1'), api.create({ from: '', to: '', tax_bp: 0, currency: '', issue_date: '', due_date: '', notes: '' })])
      await expect(read).rejects.toBe(EMPTY_ANSWER);
  });
});
