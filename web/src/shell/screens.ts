import { type ComponentProps, lazy } from 'react';
import type { NavId } from './nav';

// The screens of the navigation, each loaded lazily from its own folder; every item has one.
export const SCREENS = {
  Dashboard: lazy(() => import('../personal/dashboard/DashboardScreen')),
  Activity: lazy(() => import('../personal/activity/ActivityScreen')),
  Screenshots: lazy(() => import('../personal/screenshots/ScreenshotsScreen')),
  Browser: lazy(() => import('../personal/browser/BrowserScreen')),
  Permissions: lazy(() => import('../components/permissions/PermissionsScreen')),
  TeamOverview: lazy(() => import('../admin/overview/TeamOverviewScreen')),
  BillingProjects: lazy(() => import('../billing/projects/BillingProjectsScreen')),
  BillingTasks: lazy(() => import('../billing/tasks/BillingTasksScreen')),
  BillingRates: lazy(() => import('../billing/rates/BillingRatesScreen')),
  Members: lazy(() => import('../admin/members/MembersScreen')),
  Teams: lazy(() => import('../admin/teams/TeamsScreen')),
  Settings: lazy(() => import('../settings/SettingsScreen')),
  WhatsNew: lazy(() => import('../whatsnew/WhatsNewScreen')),
  Tasks: lazy(() => import('../work/tasks/TasksScreen')),
  Invoices: lazy(() => import('../work/invoices/InvoicesScreen')),
} satisfies Record<NavId, unknown>;

// A screen without parameters takes no props.
type PropsOf<C extends (typeof SCREENS)[NavId]> = unknown extends ComponentProps<C> ? Record<string, never> : ComponentProps<C>;

// The props each screen declares: what the root must hand it (root/screenProps.ts).
export type ScreenProps = { [K in NavId]: PropsOf<(typeof SCREENS)[K]> };

// One screen with its props, as the root hands it to the shell.
export type ScreenHandOver = { [K in NavId]: { id: K; props: ScreenProps[K] } }[NavId];
