import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RosterEntry } from '../../bridge/records';
import { buttonByText, click, entry, type Mounted, mount, settle, type } from '../../testing/render';
import TeamOverviewScreen from './TeamOverviewScreen';

const NOW = 1_700_000_000;
let m: Mounted;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW * 1000);
  m = await mount();
});
afterEach(() => {
  m.unmount();
  vi.useRealTimers();
});

const tiles = () => [...m.host.querySelectorAll('.vemto-stat')].map((t) => t.textContent);
const rows = () => [...m.host.querySelectorAll('tbody tr')];

describe('TeamOverviewScreen', () => {
  it('shows totals, presence and the edit rule', async () => {
    m.fake.handlers.admin_roster = () => [
      entry({ id: 'me', role: 'owner', display_name: 'Me Owner', last_seen: NOW - 10, active_today_s: 3600, active_yesterday_s: 3600, focus_pct_today: 80, screenshots_today: 5, screenshots_yesterday: 8 }),
      entry({ id: 'a', last_seen: NOW - 300, active_today_s: 3725, focus_pct_today: 59 }),
      entry({ id: 'b', last_seen: NOW - 1800, can_manage_account: false, can_remove_membership: false, email: '', username: 'bob' }),
      entry({ id: 'c', role: 'admin', last_seen: null }),
    ];
    await m.render(<TeamOverviewScreen businessId="biz" businessName="Acme" currentUserId="me" onViewEmployee={() => {}} />);
    await settle();
    expect(m.host.querySelector('.muted')!.textContent).toBe('Acme · 4 employees');
    expect(tiles()).toEqual([
      'Recorded today2:02103%vs yesterday',
      'Active today2 / 44 employees',
      'Avg focus70%today',
      'Screenshots5\u22123today',
    ]);
    expect(rows().map((r) => r.querySelector('.vm-adminboard__dot')!.className.split('--')[1])).toEqual([
      'active',
      'idle',
      'offline',
      'offline',
    ]);
    expect(rows().map((r) => !!buttonByText(r, 'Edit'))).toEqual([false, true, false, false]);
    expect(rows()[0]!.textContent).toContain('You');
    expect(rows()[2]!.children[1]!.textContent).toBe('bob');
    expect(rows()[3]!.children[2]!.textContent).toBe('Never');
    expect(m.fake.calls[0]!.args).toMatchObject({ businessId: 'biz', day: expect.any(String), dayStart: expect.any(Number) });
  });

  it('shows the failure over empty totals, stops loading and tries again on request', async () => {
    let fail = true;
    m.fake.handlers.admin_roster = () =>
      fail ? Promise.reject('network error: refused') : [entry({ active_today_s: null, screenshots_today: null })];
    await m.render(<TeamOverviewScreen businessId="biz" businessName="Acme" onViewEmployee={() => {}} />);
    await settle();
    expect(m.host.querySelector('[role="alert"]')!.textContent).toBe('network error: refused');
    expect(tiles()).toEqual(['Recorded today0:00today', 'Active today0 / 00 employees', 'Avg focus—today', 'Screenshots0today']);
    const card = m.host.querySelector('.vm-adminboard__table')!;
    expect(card.textContent).toBe('Try again');
    fail = false;
    await click(buttonByText(card, 'Try again'));
    await settle();
    expect(m.host.querySelector('[role="alert"]')).toBeNull();
    // A number the page could not hold arrives as null and reads as a dash.
    expect(rows()[0]!.children[3]!.textContent).toBe('—');
  });

  it('drops a late roster of the business that is no longer selected', async () => {
    const answers: Record<string, (list: RosterEntry[]) => void> = {};
    m.fake.handlers.admin_roster = (args) => new Promise((r) => (answers[args.businessId as string] = r));
    const view = vi.fn();
    await m.render(<TeamOverviewScreen businessId="old" businessName="Old" onViewEmployee={view} />);
    await m.render(<TeamOverviewScreen businessId="new" businessName="New" onViewEmployee={view} />);
    await act(async () => answers.new!([entry({ id: 'n', display_name: 'New Person' })]));
    await act(async () => answers.old!([entry({ id: 'o', display_name: 'Old Person' })]));
    expect(rows().map((r) => r.querySelector('.vm-adminboard__label')!.textContent)).toEqual(['New Person']);
    await click(buttonByText(rows()[0]!, 'View'));
    expect(view).toHaveBeenCalledWith(expect.objectContaining({ id: 'n' }));
  });

  it('edits with the argument rules, maps 409 to the login-taken text and reloads after a save', async () => {
    const member = entry({ id: 'e1', display_name: 'Ann Lee', email: '', username: 'ann' });
    m.fake.handlers.admin_roster = () => [member];
    let refuse = true;
    m.fake.handlers.admin_update_employee = () =>
      refuse ? Promise.reject('rejected: backend returned 409 Conflict: {"error":"taken"}') : { employee: {} };
    await m.render(<TeamOverviewScreen businessId="biz" businessName="Acme" onViewEmployee={() => {}} />);
    await settle();
    await click(buttonByText(rows()[0]!, 'Edit'));
    const dialog = () => m.host.querySelector('[role="dialog"]');
    const input = (name: string) => dialog()!.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
    expect(input('member_login').value).toBe('ann');

    // Unchanged login and empty password: only nulls are sent.
    await click(buttonByText(dialog()!, 'Save changes'));
    expect(m.fake.calls.at(-1)!.args).toEqual({ businessId: 'biz', employeeId: 'e1', displayName: null, email: null, username: null, password: null });
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('That username or email is already taken.');

    await type(input('member_password'), '1234567');
    await click(buttonByText(dialog()!, 'Save changes'));
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('Fill in name, login, and an 8+ character password.');
    expect(m.fake.count('admin_update_employee')).toBe(1);

    await type(input('member_password'), '12345678');
    await type(input('member_login'), ' Ann.New ');
    await type(input('member_name'), ' Ann B ');
    refuse = false;
    await click(buttonByText(dialog()!, 'Save changes'));
    expect(m.fake.calls.filter((c) => c.cmd === 'admin_update_employee').at(-1)!.args).toEqual({
      businessId: 'biz',
      employeeId: 'e1',
      displayName: 'Ann B',
      email: '',
      username: 'ann.new',
      password: '12345678',
    });
    await settle();
    expect(dialog()).toBeNull();
    expect(m.fake.count('admin_roster')).toBe(2);
  });

  it('sends a changed e-mail login with its case, generates passwords and removes after confirming', async () => {
    m.fake.handlers.admin_roster = () => [entry({ id: 'e1' })];
    m.fake.handlers.admin_remove_employee = () => Promise.reject('rejected: backend returned 409 Conflict');
    await m.render(<TeamOverviewScreen businessId="biz" businessName="Acme" onViewEmployee={() => {}} />);
    await settle();
    await click(buttonByText(rows()[0]!, 'Edit'));
    const dialog = () => m.host.querySelector('[role="dialog"]')!;
    const password = dialog().querySelector<HTMLInputElement>('input[name="member_password"]')!;
    await click(buttonByText(dialog(), 'Generate'));
    const first = password.value;
    await click(buttonByText(dialog(), 'Generate'));
    expect(first).toMatch(/^[a-z2-9]{10}$/);
    expect(password.value).not.toBe(first);

    await type(dialog().querySelector<HTMLInputElement>('input[name="member_login"]')!, 'Ann.B@Example.com');
    m.fake.handlers.admin_update_employee = () => new Promise(() => {});
    await click(buttonByText(dialog(), 'Save changes'));
    expect(m.fake.calls.at(-1)!.args).toMatchObject({ email: 'Ann.B@Example.com', username: '' });
    // Busy: the overlay does nothing and the buttons are disabled.
    expect(buttonByText(dialog(), 'Saving…')!.disabled).toBe(true);
    await click(m.host.querySelector('.vm-modal-overlay'));
    expect(m.host.querySelector('[role="dialog"]')).not.toBeNull();
    await click(dialog().querySelector('.vemto-dlg__close'));
    expect(m.host.querySelector('[role="dialog"]')).toBeNull();

    await click(buttonByText(rows()[0]!, 'Edit'));
    const confirmation = () => document.querySelector('.vm-confirm')!;
    await click(buttonByText(dialog(), 'Remove'));
    await click(buttonByText(confirmation(), 'Cancel'));
    expect(m.fake.count('admin_remove_employee')).toBe(0);
    await click(buttonByText(dialog(), 'Remove'));
    expect(confirmation().querySelector('h2')!.textContent).toBe('Remove Ann Lee?');
    await click(buttonByText(confirmation(), 'Remove'));
    await settle();
    expect(dialog().querySelector('[role="alert"]')!.textContent).toBe(
      'The member was not removed: the service refused it. Check what you entered and try again.' +
        'Details: rejected: backend returned 409 Conflict',
    );
  });

  it('shows only the name and Remove when the account may not be managed', async () => {
    m.fake.handlers.admin_roster = () => [entry({ id: 'e1', can_manage_account: false })];
    await m.render(<TeamOverviewScreen businessId="biz" businessName="Acme" onViewEmployee={() => {}} />);
    await settle();
    await click(buttonByText(rows()[0]!, 'Edit'));
    const dialog = m.host.querySelector('[role="dialog"]')!;
    expect(dialog.querySelectorAll('input')).toHaveLength(0);
    expect(buttonByText(dialog, 'Save changes')).toBeUndefined();
    expect(buttonByText(dialog, 'Remove')).toBeDefined();
  });
});
