import { Suspense, lazy } from 'react';
import type { SetupScreensProps } from '../setup/SetupScreens';
import { LoadingView } from './LoadingView';

const SetupScreens = lazy(() => import('../setup/SetupScreens'));

// Welcome, sign-in, workspace choice and onboarding, loaded as one group.
export function SetupGate(props: SetupScreensProps) {
  return (
    <Suspense fallback={<LoadingView />}>
      <SetupScreens {...props} />
    </Suspense>
  );
}
