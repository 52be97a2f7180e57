// The navigation model: groups, items, the compact lists and when each item shows.
export type NavId =
  | 'Dashboard'
  | 'Activity'
  | 'Screenshots'
  | 'Browser'
  | 'Permissions'
  | 'Tasks'
  | 'Invoices'
  | 'TeamOverview'
  | 'Members'
  | 'Teams'
  | 'BillingProjects'
  | 'BillingTasks'
  | 'BillingRates'
  | 'WhatsNew'
  | 'Settings';

export type NavGroupKey = 'me' | 'work' | 'admin' | 'app';

export const NAV_GROUPS: readonly { key: NavGroupKey; label: string | null; items: readonly NavId[] }[] = [
  { key: 'me', label: 'nav.group.me', items: ['Dashboard', 'Activity', 'Screenshots', 'Browser', 'Permissions'] },
  { key: 'work', label: 'nav.group.work', items: ['Tasks', 'Invoices'] },
  {
    key: 'admin',
    label: 'nav.group.admin',
    items: ['TeamOverview', 'Members', 'Teams', 'BillingProjects', 'BillingTasks', 'BillingRates'],
  },
  { key: 'app', label: null, items: ['WhatsNew', 'Settings'] },
];

export const COMPACT_PRIMARY: readonly NavId[] = ['Tasks', 'Dashboard'];
export const COMPACT_MORE: readonly NavId[] = ['Activity', 'Screenshots', 'Browser', 'Permissions', 'Invoices', 'WhatsNew'];

export const ADMIN_SCREENS: ReadonlySet<NavId> = new Set([
  'TeamOverview',
  'Members',
  'Teams',
  'BillingProjects',
  'BillingTasks',
  'BillingRates',
]);

export type NavConditions = { timerEnabled: boolean; invoicesVisible: boolean; administrator: boolean };

export function isNavShown(id: NavId, c: NavConditions): boolean {
  if (id === 'Tasks') return c.timerEnabled;
  if (id === 'Invoices') return c.invoicesVisible;
  if (ADMIN_SCREENS.has(id)) return c.administrator;
  return true;
}

export type NavLayout =
  | { kind: 'compact'; primary: NavId[]; more: NavId[]; last: NavId }
  | { kind: 'groups'; groups: { key: NavGroupKey; label: string | null; items: NavId[] }[] };

export function navLayout(compact: boolean, c: NavConditions): NavLayout {
  if (compact) {
    return {
      kind: 'compact',
      primary: COMPACT_PRIMARY.filter((id) => isNavShown(id, c)),
      more: COMPACT_MORE.filter((id) => isNavShown(id, c)),
      last: 'Settings',
    };
  }
  const groups = NAV_GROUPS.filter(
    (g) => (g.key !== 'admin' || c.administrator) && (g.key !== 'work' || c.timerEnabled),
  ).map((g) => ({ key: g.key, label: g.label, items: g.items.filter((id) => isNavShown(id, c)) }));
  return { kind: 'groups', groups };
}

export function currentScreen(chosen: NavId | null, compact: boolean): NavId {
  return chosen ?? (compact ? 'Tasks' : 'Dashboard');
}
