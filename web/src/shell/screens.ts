import { type ComponentType, type LazyExoticComponent, lazy } from 'react';
import type { NavId } from './nav';

// The screens of the navigation, each loaded lazily from its own folder. A screen that is not
// registered here leaves the content area empty.
// The root hands each screen the props it names in screenProps.ts, untyped until that hand-over is.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- see above
export type ScreenComponent = LazyExoticComponent<ComponentType<any>>;

export const SCREENS: Partial<Record<NavId, ScreenComponent>> = {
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
};
