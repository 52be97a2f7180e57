import type { CaptureManaged, Settings } from '../../bridge/records';

export type StepId = 1 | 2 | 3;
export type Persona = 'personal' | 'kid' | 'employee';

export function personaOf(settings: Settings, policy: CaptureManaged | null): Persona {
  if (settings.local_only === true) return 'personal';
  return policy?.family === true ? 'kid' : 'employee';
}

export function lockedByPolicy(policy: CaptureManaged | null): boolean {
  return !!policy && policy.managed === true && policy.allow_employee_override === false;
}

// The pages onboarding shows for these settings: the consent page always, the capture settings
// unless the workspace locks them, the permissions while screenshots are wanted.
export function stepList(
  settings: Settings,
  policy: CaptureManaged | null,
  taskMode: boolean,
  isWindows: boolean,
): StepId[] {
  if (taskMode) return [1];
  const steps: StepId[] = [1];
  if (!lockedByPolicy(policy)) steps.push(2);
  if (settings.capture_screenshots === true || isWindows) steps.push(3);
  return steps;
}

// Where the flow stands: the current id, or the last step once the id has left the list.
export function positionOf(steps: readonly StepId[], current: StepId): number {
  const at = steps.indexOf(current);
  return at === -1 ? steps.length - 1 : at;
}
