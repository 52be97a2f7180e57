import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, entry, type Mounted, mount, settle, type } from '../../testing/render';
import MembersScreen from './MembersScreen';

let m: Mounted;
beforeEach(async () => {
  m = await mount({ admin_roster: () => [entry({ id: 'o', role: 'owner' }), entry({ id: 'a', role: 'admin' }), entry({ id: 'x', role: 'guest' })] });
});
afterEach(() => m.unmount());

const dialog = () => m.host.querySelector('[role="dialog"]');
const input = (name: string) => dialog()!.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;

describe('MembersScreen', () => {
  it('labels roles and opens the detail in place of the table', async () => {
    const onView = vi.fn();
    await m.render(<MembersScreen businessId="biz" businessName="Acme" detail={null} onView={onView} />);
    await settle();
    expect([...m.host.querySelectorAll('tbody .vemto-badge')].map((b) => b.textContent)).toEqual(['Owner', 'Admin', 'Employee']);
    await click(buttonByText(m.host.querySelectorAll('tbody tr')[1]!, 'View'));
    expect(onView).toHaveBeenCalledWith(expect.objectContaining({ id: 'a' }));
    await m.render(<MembersScreen businessId="biz" businessName="Acme" detail={entry({ id: 'a' })} onView={onView} />);
    expect(m.host.querySelector('.vm-empdetail')).not.toBeNull();
    await click(buttonByText(m.host, 'Back'));
    expect(onView).toHaveBeenLastCalledWith(null);
    expect(m.fake.count('admin_roster')).toBe(1);
  });

  it('adds a member with a generated password, copies the credentials and reloads on close', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    m.fake.handlers.admin_create_employee = () => ({ id: 'n', email: '', username: 'Jane_Doe', display_name: 'Jane' });
    await m.render(<MembersScreen businessId="biz" businessName="Acme" detail={null} onView={() => {}} />);
    await settle();
    await click(buttonByText(m.host, 'Add member'));
    const generated = input('member_password').value;
    expect(generated).toMatch(/^[a-z2-9]{10}$/);
    await click(buttonByText(dialog()!, 'Create'));
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('Fill in name, login, and an 8+ character password.');
    expect(m.fake.count('admin_create_employee')).toBe(0);

    await type(input('member_name'), ' Jane ');
    await type(input('member_login'), ' Jane_Doe ');
    await click(buttonByText(dialog()!, 'Create'));
    expect(m.fake.calls.at(-1)!.args).toEqual({ businessId: 'biz', displayName: 'Jane', email: null, username: 'Jane_Doe', password: generated });
    expect(dialog()!.querySelector('[data-cred="login"]')!.textContent).toBe('Jane_Doe');
    vi.useFakeTimers();
    await click(buttonByText(dialog()!, 'Copy'));
    expect(writeText).toHaveBeenCalledWith(`Jane_Doe / ${generated}`);
    expect(buttonByText(dialog()!, 'Copied')).toBeDefined();
    await act(async () => vi.advanceTimersByTimeAsync(1600));
    expect(buttonByText(dialog()!, 'Copy')).toBeDefined();
    vi.useRealTimers();
    await click(buttonByText(dialog()!, 'Done'));
    await settle();
    expect(m.fake.count('admin_roster')).toBe(2);

    // Closing without creating reloads nothing; an e-mail login goes as the e-mail.
    await click(buttonByText(m.host, 'Add member'));
    expect(input('member_password').value).not.toBe(generated);
    await type(input('member_name'), 'Bo');
    await type(input('member_login'), 'Bo@Example.com');
    m.fake.handlers.admin_create_employee = () => Promise.reject('rejected: backend returned 409 Conflict: taken');
    await click(buttonByText(dialog()!, 'Create'));
    expect(m.fake.calls.at(-1)!.args).toMatchObject({ email: 'Bo@Example.com', username: null });
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('That username or email is already taken.');
    expect(input('member_name').value).toBe('Bo');
    await click(buttonByText(dialog()!, 'Cancel'));
    await settle();
    expect(m.fake.count('admin_roster')).toBe(2);
  });
});
