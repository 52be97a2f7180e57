import { beforeEach, describe, expect, it } from 'vitest';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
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
