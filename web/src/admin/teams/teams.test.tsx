import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { WorkspaceTeamMember } from '../../bridge/records';
import { buttonByText, click, type Mounted, mount, settle, type } from '../../testing/render';
import TeamsScreen from './TeamsScreen';

const person = (id: string, display_name: string, role = 'employee', email = '', username = id): WorkspaceTeamMember => ({
  id,
  display_name,
  role,
  email,
  username,
});

let m: Mounted;
let members: WorkspaceTeamMember[];
beforeEach(async () => {
  members = [person('o', 'Owner', 'owner'), person('a', 'Ann', 'employee', 'ann@x.io', 'ann_lee'), person('b', 'bob'), person('c', 'Cy', 'admin')];
  m = await mount({
    admin_list_teams: () => [
      { id: 't1', name: 'zeta', member_ids: ['a', 'o'] },
      { id: 't2', name: 'Alpha', member_ids: [] },
      { id: 't3', name: 'beta', member_ids: ['b'] },
    ],
    admin_team_members: () => members,
  });
});
afterEach(() => m.unmount());

const names = () => [...m.host.querySelectorAll('tbody tr td:first-child')].map((td) => td.textContent);
const dialog = () => m.host.querySelector('[role="dialog"]');
const nameInput = () => dialog()!.querySelector<HTMLInputElement>('input[name="team_name"]')!;
const submit = () => act(async () => dialog()!.querySelector('form')!.requestSubmit());
const render = async () => {
  await m.render(<TeamsScreen businessId="biz" businessName="Acme" />);
  await settle();
};

describe('TeamsScreen', () => {
  it('retries a failed load and sorts by name in the interface language', async () => {
    let fail = true;
    const list = m.fake.handlers.admin_list_teams!;
    m.fake.handlers.admin_list_teams = (a) => (fail ? Promise.reject('network error: x') : list(a));
    await render();
    expect(m.host.querySelector('[role="alert"]')!.textContent).toBe('Could not load teams.');
    fail = false;
    await click(buttonByText(m.host, 'Try again'));
    await settle();
    expect(names()).toEqual(['Alpha', 'beta', 'zeta']);
    expect(m.host.querySelector('[role="alert"]')).toBeNull();
  });

  it('drops people who are not candidates, limits the name and shows the search only over eight', async () => {
    await render();
    await click(m.host.querySelector('[aria-label="Edit · zeta"]'));
    const boxes = () => [...dialog()!.querySelectorAll<HTMLInputElement>('input[name="member_ids"]')];
    expect(boxes().map((b) => [b.value, b.checked])).toEqual([['a', true], ['b', false], ['c', false]]);
    expect(dialog()!.querySelector('input[name="member_search"]')).toBeNull();

    await type(nameInput(), '   ');
    await submit();
    expect(dialog()!.querySelector('#team-name-error')!.textContent).toBe('Enter a team name.');
    await type(nameInput(), '😀'.repeat(121));
    await submit();
    expect(dialog()!.querySelector('#team-name-error')!.textContent).toBe('Use at most 120 characters.');
    expect(m.fake.count('admin_save_team')).toBe(0);

    m.fake.handlers.admin_save_team = (args) => ({ id: 't1', name: args.name, member_ids: args.memberIds });
    await type(nameInput(), ` ${'😀'.repeat(120)} `);
    await submit();
    expect(m.fake.calls.at(-1)!.args).toEqual({ businessId: 'biz', teamId: 't1', name: '😀'.repeat(120), memberIds: ['a'] });
    await settle();
    expect(dialog()).toBeNull();
    expect(m.host.querySelector('[role="status"]')!.textContent).toBe('Team saved.');
  });

  it('searches over nine candidates by part of the user name', async () => {
    members = Array.from({ length: 9 }, (_, i) => person(`p${i}`, `Person ${i}`, 'employee', `p${i}@mail.io`, `handle_${i}`));
    await render();
    await click(buttonByText(m.host, 'Create team'));
    await type(dialog()!.querySelector<HTMLInputElement>('input[name="member_search"]')!, ' HANDLE_3 ');
    expect([...dialog()!.querySelectorAll('.vm-team-member')].map((l) => l.textContent)).toEqual(['Person 3p3@mail.io']);
    await type(dialog()!.querySelector<HTMLInputElement>('input[name="member_search"]')!, 'nobody');
    expect(dialog()!.textContent).toContain('No members match your search.');
  });

  it('answers the three save failures; the next save sends the reduced selection', async () => {
    await render();
    await click(m.host.querySelector('[aria-label="Edit · zeta"]'));
    m.fake.handlers.admin_save_team = () =>
      Promise.reject('rejected: backend returned 422 Unprocessable Entity: {"error":"invalid_team_members"}');
    members = members.filter((p) => p.id !== 'a');
    await submit();
    await settle();
    expect(dialog()!.querySelector('.auth-err')!.textContent).toBe(
      'The workspace roster changed. Review the updated selection and save again.',
    );
    m.fake.handlers.admin_save_team = () => Promise.reject('rejected: backend returned 409 Conflict: {"error":"name_taken"}');
    await submit();
    await settle();
    expect(m.fake.calls.at(-1)!.args.memberIds).toEqual([]);
    expect(dialog()!.querySelector('#team-name-error')!.textContent).toBe('A team with this name already exists.');
    m.fake.handlers.admin_save_team = () => Promise.reject('network error: refused');
    await submit();
    await settle();
    expect(dialog()!.querySelector('.auth-err')!.textContent).toBe('Could not save the team.');
  });

  it('refuses more than 1000 members locally', { timeout: 60_000 }, async () => {
    members = Array.from({ length: 1001 }, (_, i) => person(`m${i}`, `M ${i}`));
    m.fake.handlers.admin_list_teams = () => [{ id: 't', name: 'Big', member_ids: members.map((p) => p.id) }];
    await render();
    await click(m.host.querySelector('[aria-label="Edit · Big"]'));
    await submit();
    expect(dialog()!.querySelector('.auth-err')!.textContent).toBe('Select up to 1000 members.');
    expect(dialog()!.textContent).toContain('1,001 selected');
    expect(m.fake.count('admin_save_team')).toBe(0);
  });

  it('deletes only after confirmation, and says why a delete failed', async () => {
    m.fake.handlers.admin_delete_team = () => Promise.reject('backend returned 503 Service Unavailable: {"error":"maintenance"}');
    await render();
    const confirmation = () => document.querySelector('.vm-confirm')!;
    await click(m.host.querySelector('[aria-label="Delete · beta"]'));
    expect(confirmation().querySelector('h2')!.textContent).toBe('Delete beta?');
    await click(buttonByText(confirmation(), 'Cancel'));
    expect(m.fake.count('admin_delete_team')).toBe(0);

    await click(m.host.querySelector('[aria-label="Delete · beta"]'));
    await click(buttonByText(confirmation(), 'Delete'));
    await settle();
    const failure = m.host.querySelector<HTMLElement>('.failure-notice')!;
    expect([...failure.children].map((part) => part.textContent)).toEqual([
      'The team was not deleted: the service had a problem. Try again in a moment.',
      'Details: maintenance',
    ]);
    expect(document.activeElement).toBe(failure);
    expect(names()).toEqual(['Alpha', 'beta', 'zeta']);

    m.fake.handlers.admin_delete_team = () => null;
    await click(m.host.querySelector('[aria-label="Delete · beta"]'));
    await click(buttonByText(confirmation(), 'Delete'));
    await settle();
    expect(names()).toEqual(['Alpha', 'zeta']);
    expect(m.host.querySelector('[role="status"]')!.textContent).toBe('Team deleted.');
  });
});
