import { Suspense, lazy } from 'react';
import type { SetupScreensProps } from '../setup/SetupScreens';
import { LoadingView } from './LoadingView';

const SetupScreens = lazy(() => import('../setup/SetupScreens'));

// Welcome, sign-in, workspace choice and onboarding, loaded as one group. The wrapper takes no
// room of its own; it names the gate for tests and styles.
export function SetupGate(props: SetupScreensProps) {
  return (
    <div className="setup-gate" data-gate={props.gate}>
      <Suspense fallback={<LoadingView />}>
        <SetupScreens {...props} />
      </Suspense>
    </div>
  );
}
