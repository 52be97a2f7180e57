import { describe, expect, it } from 'vitest';
import type { BillingMember, BillingTask, Project } from '../billingApi';
import { currentRate, ratesNewestFirst } from '../rates/currentRate';
import { assigneeAfterProjectChange, assigneeChoices, offeredProjects } from './eligibility';
import { INITIAL_FILTERS, idChoice, taskShown } from './filters';
import { formatLogged, formatShare, formatTimeOfDay } from './format';

const member = (id: string, role = 'employee'): BillingMember => ({
  id,
  name: id.toUpperCase(),
  login: id,
  role,
  rate_cents: null,
  rate_currency: null,
});
const project = (id: string, patch: Partial<Project> = {}): Project => ({
  id,
  name: id,
  billable: true,
  rate_cents: null,
  rate_overrides_members: false,
  archived: false,
  restricted: false,
  member_ids: [],
  ...patch,
});
const task = (patch: Partial<BillingTask> = {}): BillingTask => ({
  id: 't',
  title: 'T',
  project_id: null,
  project_name: '',
  assignee_id: null,
  assignee_name: '',
  logged_s: 0,
  status: 'open',
  ...patch,
});

describe('formats', () => {
  it.each([
    [3900, '1h 05m'],
    [2700, '45m'],
    [59, '0m'],
    [-30, '0m'],
    [36000, '10h 00m'],
    [Number.NaN, '0m'],
  ])('%d seconds read %s', (s, text) => expect(formatLogged(s)).toBe(text));

  it.each([
    [120, 480, '25%'],
    [0, 0, '—'],
    [5, 0, '—'],
    [1, 8, '13%'],
    [1, 3, '33%'],
    [2, 3, '67%'],
    [7, 200, '4%'],
  ])('%d of %d is %s', (part, whole, text) => expect(formatShare(part, whole)).toBe(text));

  it('shows local times and nothing for a broken one', () => {
    const at = new Date(2026, 0, 5, 9, 7).toISOString();
    expect(formatTimeOfDay(at)).toBe('09:07');
    expect(formatTimeOfDay('yesterday')).toBe('');
  });
});

describe('task filters', () => {
  const tasks = [
    task({ id: 'a', project_id: 'p1', assignee_id: 'u1' }),
    task({ id: 'b', project_id: '', assignee_id: null, status: 'done' }),
    task({ id: 'c', project_id: null, assignee_id: 'u2' }),
  ];
  it.each([
    [INITIAL_FILTERS, ['a', 'c']],
    [{ ...INITIAL_FILTERS, status: 'all' as const }, ['a', 'b', 'c']],
    [{ ...INITIAL_FILTERS, status: 'done' as const }, ['b']],
    [{ status: 'all' as const, project: 'none', assignee: 'all' }, ['b', 'c']],
    [{ status: 'all' as const, project: idChoice('p1'), assignee: 'all' }, ['a']],
    [{ status: 'all' as const, project: 'all', assignee: 'none' }, ['b']],
    [{ status: 'all' as const, project: 'all', assignee: idChoice('u2') }, ['c']],
  ])('%o shows %o', (filters, ids) => {
    expect(tasks.filter((t) => taskShown(t, filters)).map((t) => t.id)).toEqual(ids);
  });
});

describe('projects and assignees of the task dialog', () => {
  const members = [member('own', 'owner'), member('ann'), member('bob')];
  const open = project('p1');
  const closed = project('p2', { archived: true });
  const shut = project('p3', { restricted: true, member_ids: ['ann'] });

  it('offers open projects and the task own archived one', () => {
    expect(offeredProjects([open, closed, shut], null).map((p) => p.id)).toEqual(['p1', 'p3']);
    expect(offeredProjects([open, closed, shut], task({ project_id: 'p2' })).map((p) => p.id)).toEqual([
      'p1',
      'p2',
      'p3',
    ]);
  });

  it('lists the owner, the picked people and the saved assignee under a restricted project', () => {
    expect(assigneeChoices(members, shut, null).map((m) => m.id)).toEqual(['own', 'ann']);
    expect(assigneeChoices(members, shut, task({ assignee_id: 'bob' })).map((m) => m.id)).toEqual([
      'own',
      'ann',
      'bob',
    ]);
    expect(assigneeChoices(members, undefined, null)).toHaveLength(3);
  });

  it.each([
    ['bob', shut, null, ''],
    ['ann', shut, null, 'ann'],
    ['own', shut, null, 'own'],
    ['bob', shut, task({ assignee_id: 'bob' }), 'bob'],
    ['bob', open, null, 'bob'],
    ['bob', undefined, null, 'bob'],
    ['', shut, null, ''],
  ])('assignee %j after moving to %o stays %j', (held, next, saved, expected) => {
    expect(assigneeAfterProjectChange(held, members, next, saved)).toBe(expected);
  });
});

describe('current rate', () => {
  const records = [
    { id: '1', user_id: 'u', rate_cents: 100, currency: 'USD', effective_from: '2026-01-01' },
    { id: '2', user_id: 'u', rate_cents: 200, currency: 'USD', effective_from: '2026-03-01' },
    { id: '3', user_id: 'u', rate_cents: 300, currency: 'USD', effective_from: '2026-03-02' },
    { id: '4', user_id: 'v', rate_cents: 400, currency: 'USD', effective_from: '2020-01-01' },
  ];
  it.each([
    ['2025-12-31', undefined],
    ['2026-01-01', '1'],
    ['2026-03-01', '2'],
    ['2026-03-02', '3'],
  ])('on %s is record %s', (today, id) => expect(currentRate(records, 'u', today)?.id).toBe(id));

  it('lists a member own records newest first', () => {
    expect(ratesNewestFirst(records, 'u').map((r) => r.id)).toEqual(['3', '2', '1']);
  });
});
