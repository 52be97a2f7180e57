import type { ComponentType, SVGProps } from 'react';
import {
  BarChartIcon,
  CameraIcon,
  CoinsIcon,
  FolderIcon,
  GearIcon,
  GlobeIcon,
  GridIcon,
  ListCheckIcon,
  PeopleIcon,
  PulseIcon,
  ReceiptIcon,
  ShieldCheckIcon,
  SparklesIcon,
} from '../components/icons';
import type { NavId } from './nav';

export const NAV_ICONS: Record<NavId, ComponentType<SVGProps<SVGSVGElement>>> = {
  Dashboard: GridIcon,
  Activity: PulseIcon,
  Screenshots: CameraIcon,
  Browser: GlobeIcon,
  Permissions: ShieldCheckIcon,
  Tasks: ListCheckIcon,
  Invoices: ReceiptIcon,
  TeamOverview: BarChartIcon,
  Members: PeopleIcon,
  Teams: PeopleIcon,
  BillingProjects: FolderIcon,
  BillingTasks: ListCheckIcon,
  BillingRates: CoinsIcon,
  WhatsNew: SparklesIcon,
  Settings: GearIcon,
};
