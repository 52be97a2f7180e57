import { describe, expect, it } from 'vitest';
import { currentScreen, navLayout } from './nav';

const none = { timerEnabled: false, invoicesVisible: false, administrator: false };

describe('navLayout', () => {
  it('personal and family: the personal group and the app group', () => {
    const layout = navLayout(false, none);
    expect(layout).toEqual({
      kind: 'groups',
      groups: [
        { key: 'me', label: 'nav.group.me', items: ['Dashboard', 'Activity', 'Screenshots', 'Browser', 'Permissions'] },
        { key: 'app', label: null, items: ['WhatsNew', 'Settings'] },
      ],
    });
  });

  it('a team admin with the timer: work and admin groups, invoices only when visible', () => {
    const layout = navLayout(false, { timerEnabled: true, invoicesVisible: false, administrator: true });
    expect(layout.kind === 'groups' && layout.groups.map((g) => [g.key, g.items])).toEqual([
      ['me', ['Dashboard', 'Activity', 'Screenshots', 'Browser', 'Permissions']],
      ['work', ['Tasks']],
      ['admin', ['TeamOverview', 'Members', 'Teams', 'BillingProjects', 'BillingTasks', 'BillingRates']],
      ['app', ['WhatsNew', 'Settings']],
    ]);
  });

  it('a team employee: Tasks and Dashboard, the rest under More, Settings last', () => {
    expect(navLayout(true, { timerEnabled: true, invoicesVisible: true, administrator: false })).toEqual({
      kind: 'compact',
      primary: ['Tasks', 'Dashboard'],
      more: ['Activity', 'Screenshots', 'Browser', 'Permissions', 'Invoices', 'WhatsNew'],
      last: 'Settings',
    });
    const noInvoices = navLayout(true, { timerEnabled: true, invoicesVisible: false, administrator: false });
    expect(noInvoices.kind === 'compact' && noInvoices.more).not.toContain('Invoices');
  });
});

it('the default screen is Tasks in compact navigation, else Dashboard', () => {
  expect(currentScreen(null, true)).toBe('Tasks');
  expect(currentScreen(null, false)).toBe('Dashboard');
  expect(currentScreen('Settings', true)).toBe('Settings');
});
