import { useEffect, useLayoutEffect, useState, useSyncExternalStore } from 'react';
import { type TaskTimer, type TaskTimerInputs, TaskTimerController } from './taskTimerController';

export type { PermissionRequest, TaskTimer, TaskTimerInputs, TimerNotice } from './taskTimerController';

// The task timer for a component: one controller for the component's life, connected while it
// is mounted, and a render whenever the controller's state changes. The root holds exactly one.
export function useTaskTimer(inputs: TaskTimerInputs): TaskTimer {
  const { identity, enabled, businessId, userId } = inputs;
  const [controller] = useState(() => new TaskTimerController(inputs));
  useSyncExternalStore(controller.subscribe, controller.getVersion);
  // Before any event can reach the controller, so its operations run under this render's inputs.
  useLayoutEffect(() => {
    controller.setInputs({ identity, enabled, businessId, userId });
  }, [controller, identity, enabled, businessId, userId]);
  useEffect(() => controller.connect(), [controller]);
  return controller.view({ identity, enabled, businessId, userId });
}
